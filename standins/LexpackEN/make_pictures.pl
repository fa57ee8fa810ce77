#!/usr/bin/perl
# Generates the pictures of the resource libraries from a list: each line
# "<id> <width> <height> <label> [PNG]" gives one picture that shows its id
# and label on a colour of its own, so that a screenshot tells which picture
# is where. Writes <out>/<id>.bmp (24-bit) or <out>/<id>.png (RGBA) and
# <out>/pictures.rc, which the libraries include.
use strict;
use warnings;

my ($list, $out) = @ARGV;
die "usage: make_pictures.pl <list> <out dir>\n" unless defined $out;
mkdir $out unless -d $out;

# 3 x 5 glyphs, one string of 15 bits (rows top to bottom) per character.
my %glyph = (
  '0' => '111101101101111', '1' => '010110010010111', '2' => '111001111100111',
  '3' => '111001111001111', '4' => '101101111001001', '5' => '111100111001111',
  '6' => '111100111101111', '7' => '111001001001001', '8' => '111101111101111',
  '9' => '111101111001111', 'A' => '010101111101101', 'B' => '110101110101110',
  'C' => '111100100100111', 'D' => '110101101101110', 'E' => '111100110100111',
  'F' => '111100110100100', 'G' => '111100101101111', 'H' => '101101111101101',
  'I' => '111010010010111', 'J' => '001001001101111', 'K' => '101101110101101',
  'L' => '100100100100111', 'M' => '101111111101101', 'N' => '110101101101101',
  'O' => '111101101101111', 'P' => '111101111100100', 'Q' => '111101101111001',
  'R' => '110101110101101', 'S' => '111100111001111', 'T' => '111010010010010',
  'U' => '101101101101111', 'V' => '101101101101010', 'W' => '101101111111101',
  'X' => '101101010101101', 'Y' => '101101010010010', 'Z' => '111001010100111',
  '-' => '000000111000000', '_' => '000000000000111', '?' => '111001011000010',
  ' ' => '000000000000000',
);

sub colour_of {
  my ($id) = @_;
  my $h = 0;
  $h = ($h * 31 + ord($_)) % 16777216 for split //, $id;
  # Light colours, so that the dark text reads.
  return (128 + ($h & 0x7F), 128 + (($h >> 8) & 0x7F), 128 + (($h >> 16) & 0x7F));
}

# Pixels as a list of rows (top first) of [r, g, b, a].
sub render {
  my ($id, $w, $h, $label) = @_;
  my @c = colour_of($id);
  my @px;
  for my $y (0 .. $h - 1) {
    for my $x (0 .. $w - 1) {
      my $edge = $x == 0 || $y == 0 || $x == $w - 1 || $y == $h - 1;
      $px[$y][$x] = $edge ? [40, 40, 40, 255] : [@c, 255];
    }
  }
  my @lines = grep { length } ($id, $label);
  # The largest scale at which the longest line fits, at least 1.
  my $longest = 0;
  for (@lines) { $longest = length if length > $longest; }
  my $scale = int(($w - 4) / ($longest * 4));
  my $byHeight = int(($h - 4) / (@lines * 6));
  $scale = $byHeight if $byHeight < $scale;
  $scale = 1 if $scale < 1;
  my $top = int(($h - @lines * 6 * $scale) / 2);
  for my $n (0 .. $#lines) {
    my $text = uc $lines[$n];
    my $left = int(($w - length($text) * 4 * $scale) / 2);
    my $i = 0;
    for my $ch (split //, $text) {
      my $bits = $glyph{$ch} // $glyph{'?'};
      for my $gy (0 .. 4) {
        for my $gx (0 .. 2) {
          next unless substr($bits, $gy * 3 + $gx, 1);
          for my $sy (0 .. $scale - 1) {
            for my $sx (0 .. $scale - 1) {
              my $x = $left + ($i * 4 + $gx) * $scale + $sx;
              my $y = $top + ($n * 6 + $gy) * $scale + $sy;
              $px[$y][$x] = [20, 20, 20, 255] if $x >= 0 && $y >= 0 && $x < $w && $y < $h;
            }
          }
        }
      }
      $i++;
    }
  }
  return \@px;
}

sub write_file {
  my ($path, $bytes) = @_;
  open(my $f, '>:raw', $path) or die "$path: $!\n";
  print $f $bytes;
  close $f;
}

sub bmp {
  my ($px, $w, $h) = @_;
  my $stride = int(($w * 3 + 3) / 4) * 4;
  my $bits = '';
  for my $y (reverse 0 .. $h - 1) {
    my $row = '';
    $row .= pack('C3', $_->[2], $_->[1], $_->[0]) for @{ $px->[$y] };
    $bits .= $row . ("\0" x ($stride - $w * 3));
  }
  my $header = pack('VllvvVVllVV', 40, $w, $h, 1, 24, 0, length($bits), 2835, 2835, 0, 0);
  return 'BM' . pack('VvvV', 14 + length($header) + length($bits), 0, 0, 14 + length($header)) . $header . $bits;
}

my @crc_table;
for my $n (0 .. 255) {
  my $c = $n;
  for (1 .. 8) { $c = ($c & 1) ? (0xEDB88320 ^ ($c >> 1)) : ($c >> 1); }
  $crc_table[$n] = $c;
}
sub crc32 {
  my $c = 0xFFFFFFFF;
  $c = $crc_table[($c ^ $_) & 0xFF] ^ ($c >> 8) for unpack('C*', $_[0]);
  return $c ^ 0xFFFFFFFF;
}
sub adler32 {
  my ($a, $b) = (1, 0);
  for (unpack('C*', $_[0])) { $a = ($a + $_) % 65521; $b = ($b + $a) % 65521; }
  return ($b << 16) | $a;
}
sub chunk { my ($type, $data) = @_; return pack('N', length $data) . $type . $data . pack('N', crc32($type . $data)); }

# PNG with stored (uncompressed) deflate blocks: no compressor needed.
sub png {
  my ($px, $w, $h) = @_;
  my $raw = '';
  for my $y (0 .. $h - 1) {
    $raw .= "\0";
    $raw .= pack('C4', @$_) for @{ $px->[$y] };
  }
  my $z = "\x78\x01";
  my $pos = 0;
  while (1) {
    my $part = substr($raw, $pos, 65535);
    $pos += length $part;
    my $last = $pos >= length($raw) ? 1 : 0;
    $z .= pack('Cvv', $last, length $part, 0xFFFF ^ length $part) . $part;
    last if $last;
  }
  $z .= pack('N', adler32($raw));
  return "\x89PNG\r\n\x1a\n" . chunk('IHDR', pack('NNCCCCC', $w, $h, 8, 6, 0, 0, 0)) . chunk('IDAT', $z) .
         chunk('IEND', '');
}

open(my $in, '<', $list) or die "$list: $!\n";
my $rc = "// Generated from " . $list . ": do not edit.\n";
while (my $line = <$in>) {
  $line =~ s/#.*//;
  my ($id, $w, $h, $label, $kind) = split ' ', $line;
  next unless defined $h;
  $label = '' if !defined $label || $label eq '-';
  my $px = render($id, $w, $h, $label);
  if (defined $kind && $kind eq 'PNG') {
    write_file("$out/$id.png", png($px, $w, $h));
    $rc .= "$id PNG \"$out/$id.png\"\n";
  } else {
    write_file("$out/$id.bmp", bmp($px, $w, $h));
    $rc .= "$id BITMAP \"$out/$id.bmp\"\n";
  }
}
write_file("$out/pictures.rc", $rc);
