/*
 * Tests the container, package and NCX document readers and the XML base reader they share. Most
 * cases write a document into an archive through ArchiveFixture, then call ParseContainerDocument,
 * ParseOPFDocument or ParseNCXDocument. These open the entry, run the reader and fill a path list
 * or a BLPackage. The base-reader cases call Parse directly, either on entry streams or on
 * CProbeStream, whose Probe caps the bytes per read or fails a chosen read. Recorder logs each
 * start tag, end tag and text run, so a test can see exactly which events arrived and in what
 * order.
 */
#include <gtest/gtest.h>

#include <new>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "package_documents.h"
#include "../../streams/tests/probe_stream.h"

using ziptest::ArchiveFixture;
using ziptest::ZipEntry;

namespace {

// The method defaults to 8, so documents are read through the inflater unless a test asks for
// stored data.
ZipEntry Doc(const std::string& name, const std::string& text, uint16_t method = 8) {
  ZipEntry e;
  e.name = name;
  e.data = text;
  e.method = method;
  return e;
}

template <class T>
BLXMLParserPtr<T> Make() {
  // Each reader is made with new and handed to BLXMLParserPtr, which owns it from then on.
  return BLXMLParserPtr<T>(new T);
}

// ---- container document -------------------------------------------------

int ReadContainer(const std::string& xml, std::vector<CWideString>* paths) {
  // The fixture, and with it the archive, lives only for this call; the result is
  // ParseContainerDocument's code.
  ArchiveFixture f;
  f.Open({Doc("META-INF/container.xml", xml)});
  auto reader = Make<CBLRootParser>();
  return ParseContainerDocument(CWideString(L"META-INF/container.xml"), paths, f.Container(), reader.get());
}

TEST(ContainerDocument, ListsRootFilePaths) {
  const char* head = "<?xml version='1.0'?><container version='1.0' xmlns='urn:oasis:names:tc:opendocument:xmlns:container'>";
  struct {
    std::string xml;
    int result;
    std::vector<std::wstring> paths;
  } cases[] = {
      {std::string(head) + "<rootfiles><rootfile full-path='' media-type='x'/>"
                           "<rootfile full-path='OEBPS/content.opf'/></rootfiles></container>",
       0, {L"OEBPS/content.opf"}},
      {std::string(head) + "<rootfiles><rootfile full-path='a.opf'/><rootfile full-path='b/c.opf'/>"
                           "</rootfiles><rootfiles><rootfile full-path='late.opf'/></rootfiles></container>",
       0, {L"a.opf", L"b/c.opf"}},
      // Only the first rootfiles element is read, and only its own rootfiles.
      {std::string(head) + "<rootfiles><x><rootfile full-path='nested.opf'/></x></rootfiles></container>", 1, {}},
      {std::string(head) + "<rootfiles><rootfile media-type='x'/></rootfiles></container>", 1, {}},
      {std::string(head) + "<rootfile full-path='no-rootfiles.opf'/></container>", 1, {}},
      // Cut off after the last complete tag: what was read stands.
      {std::string(head) + "<rootfiles><rootfile full-path='cut.opf'/>", 0, {L"cut.opf"}},
      {std::string(head) + "<rootfiles><rootfile full-path='a.opf'/></rootfiles></container><!-- cut", 0, {L"a.opf"}},
      {std::string(head) + "<rootfiles><rootfile full-path='a.opf'/></rootfiles></container><x></y>",
       BL_E_DOC_PARSE, {L"a.opf"}},
  };
  // A result of 1 marks a document that parsed but gave no path. An empty full-path attribute is
  // skipped. A syntax error after the root still fails the parse, but the paths read before it
  // stay in the list.
  for (const auto& c : cases) {
    std::vector<CWideString> paths;
    EXPECT_EQ(c.result, ReadContainer(c.xml, &paths)) << c.xml;
    ASSERT_EQ(c.paths.size(), paths.size()) << c.xml;
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_STREQ(c.paths[i].c_str(), paths[i].GetText());
  }
}

TEST(ContainerDocument, ArgumentAndEntryFailures) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("mimetype", "application/epub+zip", 0)}));
  auto reader = Make<CBLRootParser>();
  std::vector<CWideString> paths;
  CWideString path(L"META-INF/container.xml");
  EXPECT_EQ(BL_E_DOC_ARGS, ParseContainerDocument(path, &paths, nullptr, reader.get()));
  EXPECT_EQ(BL_E_DOC_ARGS, ParseContainerDocument(CWideString(), &paths, f.Container(), reader.get()));
  EXPECT_EQ(BL_E_DOC_ARGS, ParseContainerDocument(path, nullptr, f.Container(), reader.get()));
  // The archive holds only a mimetype entry, so the container document cannot be opened.
  EXPECT_EQ(BL_E_DOC_OPEN, ParseContainerDocument(path, &paths, f.Container(), reader.get()));
}

// ---- package document ---------------------------------------------------

struct OPFRun {
  // The book that the package reader fills; result stays -1 until a parse has run.
  BLPackage book;
  int result = -1;
};

// Hrefs in the manifest resolve against path, which is why the expected paths below start with
// "OEBPS/".
void ReadOPF(const std::string& xml, OPFRun* run, const char* path = "OEBPS/content.opf") {
  ArchiveFixture f;
  f.Open({Doc(path, xml)});
  auto reader = Make<CBLOPFParser>();
  run->result = ParseOPFDocument(&run->book, reader.get(), f.Container(), CWideString(testsupport::Widen(path).c_str()));
}

std::wstring Slot(const BLPackage& book, int slot) {
  if (book.metadata.size() <= static_cast<size_t>(slot)) return L"<none>";
  return book.metadata[static_cast<size_t>(slot)].GetText();
}

const char kOpfHead[] = "<?xml version='1.0' encoding='UTF-8'?>\n";

// A dc element counts only when the Dublin Core namespace is bound to its prefix on package,
// metadata or dc-metadata. The namespace is compared without regard to letter case, and a later
// binding replaces an earlier one. A binding on the title element itself, or an unprefixed title
// in a default namespace, gives no title.
TEST(OPFDocument, NamespacePrefixesDecideWhatCounts) {
  struct {
    const char* what;
    std::string xml;
    const wchar_t* title;
  } cases[] = {
      {"dc declared on metadata",
       "<package xmlns='http://www.idpf.org/2007/opf'><metadata xmlns:dc='http://purl.org/dc/elements/1.1/'>"
       "<dc:title>T</dc:title></metadata><spine/></package>",
       L"T"},
      {"dc declared on package, other letter case of the namespace",
       "<package xmlns:dc='HTTP://PURL.ORG/DC/ELEMENTS/1.1/'><metadata><dc:title>T</dc:title></metadata><spine/></package>",
       L"T"},
      {"dc declared on dc-metadata",
       "<package><metadata><dc-metadata xmlns:d='http://purl.org/dc/elements/1.1/'><d:title>T</d:title>"
       "</dc-metadata></metadata><spine/></package>",
       L"T"},
      {"dc declared only on the title itself",
       "<package><metadata><dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>T</dc:title></metadata><spine/></package>",
       L"<none>"},
      {"title without prefix",
       "<package xmlns='http://purl.org/dc/elements/1.1/'><metadata><title>T</title></metadata><spine/></package>",
       L"<none>"},
      {"opf prefix on every element",
       "<opf:package xmlns:opf='http://www.idpf.org/2007/opf' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
       "<opf:metadata><dc:title>T</dc:title></opf:metadata><opf:spine/></opf:package>",
       L"T"},
      {"a later declaration replaces an earlier one",
       "<package xmlns:dc='http://purl.org/dc/elements/1.1/'><metadata xmlns:x='http://purl.org/dc/elements/1.1/'>"
       "<dc:title>old</dc:title><x:title>new</x:title></metadata><spine/></package>",
       L"new"},
  };
  for (const auto& c : cases) {
    OPFRun run;
    ReadOPF(kOpfHead + c.xml, &run);
    EXPECT_EQ(0, run.result) << c.what;
    EXPECT_EQ(std::wstring(c.title), Slot(run.book, BL_META_TITLE)) << c.what;
  }
}

TEST(OPFDocument, CreatorsAndMetadataTexts) {
  // A creator is an author when its plain role attribute is aut or ends in ":aut"; opf:role is not
  // read, and xaut or edt do not count. Texts of several creators in one slot are joined with no
  // separator.
  struct {
    std::string creators;
    const wchar_t* author;
    const wchar_t* creator;
  } cases[] = {
      {"<dc:creator opf:role='aut'>A</dc:creator><dc:creator>B</dc:creator>", L"", L"AB"},
      {"<dc:creator role='aut'>A</dc:creator><dc:creator>B</dc:creator>", L"A", L"B"},
      {"<dc:creator role='aut'>A</dc:creator><dc:creator role='marc:aut'>B</dc:creator>", L"AB", L""},
      {"<dc:creator role='edt'>A</dc:creator><dc:creator role='xaut'>B</dc:creator>", L"", L"AB"},
  };
  for (const auto& c : cases) {
    OPFRun run;
    ReadOPF(std::string(kOpfHead) +
                "<package xmlns='http://www.idpf.org/2007/opf' xmlns:opf='http://www.idpf.org/2007/opf'>"
                "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'>" +
                c.creators + "</metadata><spine/></package>",
            &run);
    ASSERT_EQ(0, run.result);
    EXPECT_EQ(std::wstring(c.author), Slot(run.book, BL_META_AUTHOR)) << c.creators;
    EXPECT_EQ(std::wstring(c.creator), Slot(run.book, BL_META_CREATOR)) << c.creators;
  }

  OPFRun run;
  // Text directly inside a dc element is kept with its spaces and its entities decoded. Text
  // inside child elements is left out, and a repeated element appends to its slot. The unknown dc
  // element fills nothing.
  ReadOPF(std::string(kOpfHead) +
              "<package><metadata xmlns:dc='http://purl.org/dc/elements/1.1/'>"
              "<dc:title> One <b>bold</b> &amp; two </dc:title><dc:title>Second</dc:title>"
              "<dc:language>en</dc:language><dc:identifier>id-1</dc:identifier><dc:unknown>u</dc:unknown>"
              "<dc:builder_version>2.0</dc:builder_version><dc:date>2024</dc:date>"
              "</metadata><spine/></package>",
          &run);
  ASSERT_EQ(0, run.result);
  // The metadata vector has 21 slots after a read, whether or not they were filled.
  ASSERT_EQ(21u, run.book.metadata.size());
  EXPECT_EQ(L" One  & two Second", Slot(run.book, BL_META_TITLE));  // the child's text is not the title's
  EXPECT_EQ(L"en", Slot(run.book, BL_META_LANGUAGE));
  EXPECT_EQ(L"id-1", Slot(run.book, BL_META_IDENTIFIER));
  EXPECT_EQ(L"2.0", Slot(run.book, BL_META_BUILDER_VERSION));
  EXPECT_EQ(L"2024", Slot(run.book, BL_META_DATE));
  // Slots 0, 8 and 9 exist but stay empty with this document.
  for (int empty : {0, 8, 9}) EXPECT_EQ(L"", Slot(run.book, empty));
}

// The manifest below contains an id used twice and one path reached by two hrefs. It also has an
// href that climbs out of OEBPS, one empty href and one item without an href. The spine has a
// missing idref and an empty idref, and the guide lists two cover references.
const char kManifestBook[] =
    "<package xmlns='http://www.idpf.org/2007/opf'>"
    "<metadata><meta name='cover' content='img'/></metadata>"
    "<manifest>"
    "<item id='c1' href='Text/ch1.xhtml' media-type='application/xhtml+xml'/>"
    "<item id='c1again' href='./Text/ch1.xhtml'/>"
    "<item id='c2' href='Text/../Text2/ch2.xhtml'/>"
    "<item id='c1' href='Text/other.xhtml'/>"
    "<item id='img' href='../Images/cover.jpg'/>"
    "<item id='cover' href='Images/c.png'/>"
    "<item id='coverpage' href='Text/cover.xhtml'/>"
    "<item id='cover-page' href='Text/cover2.xhtml'/>"
    "<item id='ncx' href='toc.ncx'/>"
    "<item href=''/><item id='nohref'/>"
    "<item id='unknown-kind' href='data.bin' media-type='x/unknown' properties='incandescent'/>"
    "</manifest>"
    "<spine toc='ncx'><itemref idref='c1'/><itemref idref='missing'/><itemref idref='c2'/>"
    "<itemref idref='c1again' linear='no'/><itemref idref=''/></spine>"
    "<guide><reference type='cover' title='Cover' href='Text/cover.xhtml'/>"
    "<reference type='cover' href='Text/ch1.xhtml#top'/>"
    "<reference type='other.ms-coverimage-standard' href='Images/c.png'/>"
    "<reference type='text' title='Start' href='Text/ch1.xhtml#start'/></guide>"
    "<tour><site title='Site' href='Text2/ch2.xhtml'/></tour>"
    "</package>";

TEST(OPFDocument, ManifestSpineGuideAndCovers) {
  OPFRun run;
  ReadOPF(std::string(kOpfHead) + kManifestBook, &run);
  ASSERT_EQ(0, run.result);
  BLPackage& b = run.book;

  auto item = [&](const wchar_t* href) -> ManifestItem* {
    auto it = b.pathMap.find(CWideString(href));
    return it == b.pathMap.end() ? nullptr : it->second;
  };
  ManifestItem* ch1 = item(L"OEBPS/Text/ch1.xhtml");
  ManifestItem* ch2 = item(L"OEBPS/Text/../Text2/ch2.xhtml");  // inner dot segments stay
  ASSERT_NE(nullptr, ch1);
  ASSERT_NE(nullptr, ch2);
  // Nine distinct resolved paths: "./Text/ch1.xhtml" lands on ch1's path, and the two items with
  // an empty or absent href are not entered.
  EXPECT_EQ(9u, b.pathMap.size());
  // Both ids that name ch1's path are kept, in manifest order, on the one item.
  ASSERT_EQ(2u, ch1->ids.size());
  EXPECT_STREQ(L"c1", ch1->ids[0].GetText());
  EXPECT_STREQ(L"c1again", ch1->ids[1].GetText());
  EXPECT_EQ(ch1, b.idMap[CWideString(L"c1")]);  // the first claim of an id keeps it
  ASSERT_NE(nullptr, item(L"OEBPS/Text/other.xhtml"));
  // The repeated id c1 still creates an item for other.xhtml, but that item does not take over the
  // id in idMap.
  EXPECT_EQ(1u, item(L"OEBPS/Text/other.xhtml")->ids.size());
  // "../" climbs out of OEBPS, so the image is keyed with no folder.
  ASSERT_NE(nullptr, item(L"Images/cover.jpg"));
  ASSERT_NE(nullptr, item(L"OEBPS/data.bin"));

  // Spine: c1, c2, then c1 again through its second id.
  ASSERT_EQ(3u, b.spine.size());
  // The missing and empty idrefs are skipped. c1again reaches ch1 again, and the third spine slot
  // is the very same entry object as the first.
  EXPECT_EQ(b.spine[0], b.spine[2]);
  EXPECT_EQ(ch1, b.spine[0]->item);
  EXPECT_EQ(ch2, b.spine[1]->item);
  EXPECT_EQ(2u, b.spineMap.size());
  EXPECT_EQ(-1, b.spine[0]->loadStatus);
  EXPECT_EQ(nullptr, b.spine[0]->structure);
  // The values 3 and 2 are each item's last 1-based place in the spine.
  EXPECT_EQ(3, ch1->spinePosition);
  EXPECT_EQ(2, ch2->spinePosition);
  EXPECT_EQ(BL_ITEM_SPINE, ch1->kind);
  EXPECT_EQ(BL_ITEM_PLAIN, item(L"OEBPS/data.bin")->kind);
  // The spine's toc attribute, ncx, chooses the navigation item, whose href is resolved like any
  // other.
  ASSERT_NE(nullptr, b.navigationItem);
  EXPECT_STREQ(L"OEBPS/toc.ncx", b.navigationItem->href.GetText());
  EXPECT_EQ(BL_ITEM_NAVIGATION, b.navigationItem->kind);

  // Covers.
  EXPECT_EQ(item(L"Images/cover.jpg"), b.metadataCover);
  // The metadata cover comes from the meta element's content id. The manifest cover image and
  // cover page come from the items with ids cover and coverpage, not cover-page. The guide cover
  // image comes from the other.ms-coverimage-standard reference.
  EXPECT_EQ(item(L"OEBPS/Images/c.png"), b.manifestCoverImage);
  EXPECT_EQ(item(L"OEBPS/Text/cover.xhtml"), b.manifestCoverPage);
  EXPECT_EQ(ch1, b.guideCoverPage);  // the first cover reference is not in the spine
  EXPECT_EQ(item(L"OEBPS/Images/c.png"), b.guideCoverImage);

  // Guide and tour in document order.
  ASSERT_EQ(5u, b.guideList.size());
  // The four guide references and the tour's single site make five entries, kept in document
  // order.
  EXPECT_EQ(BL_GUIDE_COVER, b.guideList[0]->type);
  EXPECT_STREQ(L"Cover", b.guideList[0]->title.GetText());
  EXPECT_STREQ(L"top", b.guideList[1]->target.fragment.GetText());
  EXPECT_EQ(BL_GUIDE_TEXT, b.guideList[3]->type);
  // The target path keeps its fragment, yet the item lookup still finds ch1.
  EXPECT_STREQ(L"OEBPS/Text/ch1.xhtml#start", b.guideList[3]->target.path.GetText());
  EXPECT_EQ(ch1, b.guideList[3]->target.item);
  EXPECT_EQ(BL_GUIDE_OTHER, b.guideList[4]->type);
  EXPECT_EQ(nullptr, b.guideList[4]->target.item);  // Text2/ch2.xhtml is not the manifest's path
}

TEST(OPFDocument, SpineRulesAndFailures) {
  struct {
    const char* what;
    std::string xml;
    int result;
    bool navigation;
    size_t items;
  } cases[] = {
      {"no spine: the manifest is still read",
       "<package><manifest><item id='a' href='a.xhtml'/></manifest></package>", BL_E_NO_SPINE, false, 1},
      {"unknown toc", "<package><manifest><item id='a' href='a.xhtml'/></manifest><spine toc='none'/></package>", 0,
       false, 1},
      {"spine outside package", "<other><spine/></other>", BL_E_NO_SPINE, false, 0},
      {"syntax error after the package", "<package><spine/></package><x></y>", BL_E_DOC_PARSE, false, 0},
      {"cut off inside the manifest", "<package><manifest><item id='a' href='a.xhtml'/><item id='b' href='b", BL_E_NO_SPINE,
       false, 1},
      {"a second root element", "<package><spine/></package><package><manifest><item id='a' href='a'/></manifest>",
       BL_E_DOC_PARSE, false, 0},
  };
  // Without a spine inside package the result is BL_E_NO_SPINE, but manifest items read before
  // that stay in pathMap. A toc that names no item still succeeds, just without a navigation item.
  // A syntax error, or a second root element, gives BL_E_DOC_PARSE, and the second root adds none
  // of its items.
  for (const auto& c : cases) {
    OPFRun run;
    ReadOPF(kOpfHead + c.xml, &run);
    EXPECT_EQ(c.result, run.result) << c.what;
    EXPECT_EQ(c.navigation, run.book.navigationItem != nullptr) << c.what;
    EXPECT_EQ(c.items, run.book.pathMap.size()) << c.what;
  }

  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("mimetype", "m", 0)}));
  auto reader = Make<CBLOPFParser>();
  BLPackage book;
  EXPECT_EQ(BL_E_DOC_ARGS, ParseOPFDocument(nullptr, reader.get(), f.Container(), CWideString(L"a.opf")));
  EXPECT_EQ(BL_E_DOC_ARGS, ParseOPFDocument(&book, reader.get(), nullptr, CWideString(L"a.opf")));
  EXPECT_EQ(BL_E_DOC_ARGS, ParseOPFDocument(&book, reader.get(), f.Container(), CWideString()));
  // a.opf is not in this archive, so the open fails.
  EXPECT_EQ(BL_E_DOC_OPEN, ParseOPFDocument(&book, reader.get(), f.Container(), CWideString(L"a.opf")));
}

TEST(OPFDocument, KeepsEntityAmplificationProtectionAndLoadsNoExternalEntity) {
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE package [<!ENTITY a0 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
  // Each level holds ten references to the level before it, so &a9; stands for 10^9 copies of a0's
  // text; the reader must refuse this with BL_E_DOC_PARSE.
  for (int i = 1; i < 10; ++i) {
    std::string prev = "&a" + std::to_string(i - 1) + ";";
    std::string body;
    for (int k = 0; k < 10; ++k) body += prev;
    laughs += "<!ENTITY a" + std::to_string(i) + " '" + body + "'>";
  }
  laughs += "]><package><metadata xmlns:dc='http://purl.org/dc/elements/1.1/'>"
            "<dc:subject>&a9;</dc:subject></metadata><spine/></package>";
  OPFRun amplified;
  ReadOPF(laughs, &amplified);
  EXPECT_EQ(BL_E_DOC_PARSE, amplified.result);

  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("secret.txt", "SECRET", 0)}));
  std::wstring secret = f.Dir() / L"secret.txt";
  // An external entity naming a file path expands to nothing in the title, and the parse still
  // succeeds.
  std::string external = "<?xml version='1.0'?><!DOCTYPE package [<!ENTITY ext SYSTEM '" +
                         testsupport::Narrow(secret) + "'>]><package>"
                         "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>[&ext;]</dc:title>"
                         "</metadata><spine/></package>";
  OPFRun run;
  ReadOPF(external, &run);
  EXPECT_EQ(0, run.result);
  EXPECT_EQ(L"[]", Slot(run.book, BL_META_TITLE));
}

TEST(OPFDocument, DamagedEntryFailsTheDocument) {
  std::string xml = std::string(kOpfHead) + "<package><spine/></package>" + std::string(5000, ' ');
  ZipEntry e = Doc("a.opf", xml);
  e.headerUncompressed = 40;  // inflates well past its declared size
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({e}));
  auto reader = Make<CBLOPFParser>();
  BLPackage book;
  // Inflating past the declared 40 bytes makes the entry read fail, and the package reader reports
  // that as BL_E_DOC_PARSE.
  EXPECT_EQ(BL_E_DOC_PARSE, ParseOPFDocument(&book, reader.get(), f.Container(), CWideString(L"a.opf")));
}

// ---- navigation document ------------------------------------------------

struct NCXRun {
  BLPackage book;
  int result = -1;
};

void ReadNCX(const std::string& xml, NCXRun* run, CBLNCXParser::PointSource source = nullptr, void* context = nullptr) {
  // The book gets one item at OEBPS/Text/ch1.xhtml, so content src values resolved against
  // OEBPS/toc.ncx can link to it. source and context let a test replace how navPoints are made.
  auto* item = new ManifestItem;
  item->href = L"OEBPS/Text/ch1.xhtml";
  run->book.pathMap.emplace(item->href, item);
  ArchiveFixture f;
  f.Open({Doc("OEBPS/toc.ncx", xml)});
  auto reader = Make<CBLNCXParser>();
  reader->SetPointSource(source, context);
  run->result = ParseNCXDocument(&run->book, CWideString(L"OEBPS/toc.ncx"), f.Container(), reader.get());
}

std::string Point(const std::string& label, const std::string& inner = "", const std::string& attrs = "") {
  // attrs goes inside the start tag; inner follows the label and can hold content elements and
  // child points.
  return "<navPoint" + attrs + "><navLabel><text>" + label + "</text></navLabel>" + inner + "</navPoint>";
}

const char kNcxHead[] = "<?xml version='1.0'?><ncx xmlns='http://www.daisy.org/z3986/2005/ncx/' version='2005-1'>"
                        "<docTitle><text>Doc title</text></docTitle><navMap>";

TEST(NCXDocument, BuildsTheTree) {
  // playOrder "0x10" and "010" are read as hex and octal, giving 16 and 8, and "-3" becomes 0.
  // Only the first navMap's points become roots, so there are three roots here.
  std::string xml = std::string(kNcxHead) +
                    Point("One", "<content src='Text/ch1.xhtml#s1'/>" + Point("One.1", "<content src='Text/ch1.xhtml'/>") +
                                     Point("One.2", "<content src='x.xhtml'/><content src='Text/ch1.xhtml#second'/>"),
                          " playOrder='0x10'") +
                    Point("A&#38;B<!-- c -->C", "", " playOrder='010'") + Point("neg", "", " playOrder='-3'") +
                    "</navMap><navMap>" + Point("second map") + "</navMap></ncx>";
  NCXRun run;
  ReadNCX(xml, &run);
  ASSERT_EQ(0, run.result);
  auto& roots = run.book.outlineRoots;
  ASSERT_EQ(3u, roots.size());
  EXPECT_STREQ(L"One", roots[0]->label.GetText());
  EXPECT_EQ(16, roots[0]->playOrder);
  // sequence numbers points 1-based in document order across every depth: One is 1, One.1 is 2,
  // One.2 is 3.
  EXPECT_EQ(1, roots[0]->sequence);
  // The src resolves against OEBPS/toc.ncx and keeps its fragment in path, while the item is found
  // by the path without the fragment.
  EXPECT_STREQ(L"OEBPS/Text/ch1.xhtml#s1", roots[0]->target.path.GetText());
  EXPECT_STREQ(L"s1", roots[0]->target.fragment.GetText());
  ASSERT_NE(nullptr, roots[0]->target.item);
  ASSERT_NE(nullptr, roots[0]->children);
  ASSERT_EQ(2u, roots[0]->children->size());
  NavPoint* second = (*roots[0]->children)[1];
  EXPECT_STREQ(L"One.2", second->label.GetText());
  EXPECT_EQ(3, second->sequence);
  EXPECT_STREQ(L"second", second->target.fragment.GetText());  // a later content replaces the first
  EXPECT_STREQ(L"A&BC", roots[1]->label.GetText());             // pieces joined
  EXPECT_EQ(8, roots[1]->playOrder);
  EXPECT_EQ(0, roots[2]->playOrder);
  EXPECT_EQ(nullptr, roots[1]->children);
  EXPECT_EQ(nullptr, roots[1]->target.item);
}

TEST(NCXDocument, PrefixesMissingMapsAndOpenPoints) {
  // An NCX prefix is stripped only when it is bound to the NCX namespace, compared without letter
  // case. A document with no navMap gives 1. A point never closed is dropped together with its
  // children, and points outside navMap are ignored. Label text counts only inside text. A later
  // syntax error keeps the roots already built.
  struct {
    const char* what;
    std::string xml;
    int result;
    std::vector<std::wstring> roots;
  } cases[] = {
      {"prefixed elements",
       "<n:ncx xmlns:n='HTTP://www.daisy.org/z3986/2005/ncx/'><n:navMap>" + std::string("<n:navPoint><n:navLabel><n:text>P</n:text>"
       "</n:navLabel></n:navPoint>") + "</n:navMap></n:ncx>",
       0, {L"P"}},
      {"a prefix of another namespace is not stripped",
       "<n:ncx xmlns:n='urn:other'><n:navMap>" + Point("P") + "</n:navMap></n:ncx>", 1, {}},
      {"no navMap", "<ncx><docTitle><text>t</text></docTitle></ncx>", 1, {}},
      {"unclosed point dropped with its children",
       std::string(kNcxHead) + Point("kept") + "<navPoint><navLabel><text>open</text></navLabel>" + Point("child"), 0,
       {L"kept"}},
      {"navPoint outside navMap", "<ncx>" + Point("stray") + "<navMap/></ncx>", 0, {}},
      {"label text outside text", std::string(kNcxHead) + "<navPoint><navLabel>x<text>y</text>z</navLabel></navPoint>",
       0, {L"y"}},
      {"syntax error", std::string(kNcxHead) + Point("a") + "</navMap></ncx><a></b>", BL_E_DOC_PARSE, {L"a"}},
  };
  for (const auto& c : cases) {
    NCXRun run;
    run.book.outlineRoots.push_back(new NavPoint);  // cleared first
    ReadNCX(c.xml, &run);
    EXPECT_EQ(c.result, run.result) << c.what;
    ASSERT_EQ(c.roots.size(), run.book.outlineRoots.size()) << c.what;
    for (size_t i = 0; i < c.roots.size(); ++i)
      EXPECT_STREQ(c.roots[i].c_str(), run.book.outlineRoots[i]->label.GetText()) << c.what;
  }
}

TEST(NCXDocument, SurvivesHostileNesting) {
  // A hundred thousand nested points. Closed, they make one root with a chain of single children;
  // left open, every point is dropped.
  const int depth = 100000;
  std::string open, close;
  open.reserve(depth * 40);
  for (int i = 0; i < depth; ++i) open += "<navPoint><navLabel><text>x</text></navLabel>";
  for (int i = 0; i < depth; ++i) close += "</navPoint>";
  for (bool closed : {true, false}) {
    NCXRun run;
    ReadNCX(std::string(kNcxHead) + open + (closed ? close + "</navMap></ncx>" : ""), &run);
    EXPECT_EQ(0, run.result);
    EXPECT_EQ(closed ? 1u : 0u, run.book.outlineRoots.size());
  }  // the book tears the chain down here
}

NavPoint* FailSecond(void* context) {
  // Counts calls through context and returns null on the second call, so that one point cannot be
  // made.
  int* calls = static_cast<int*>(context);
  return ++*calls == 2 ? nullptr : new NavPoint;
}

TEST(NCXDocument, PointThatCannotBeMadeDropsItsTextAndChildren) {
  int calls = 0;
  NCXRun run;
  ReadNCX(std::string(kNcxHead) + Point("first") + Point("lost", Point("lost child") + "<content src='Text/ch1.xhtml'/>") +
              Point("third") + "</navMap></ncx>",
          &run, &FailSecond, &calls);
  ASSERT_EQ(0, run.result);
  // The lost point's label, child and content are all dropped. The third point still gets sequence
  // 4, since its place counts the dropped point and that point's child.
  ASSERT_EQ(2u, run.book.outlineRoots.size());
  EXPECT_STREQ(L"first", run.book.outlineRoots[0]->label.GetText());
  EXPECT_STREQ(L"third", run.book.outlineRoots[1]->label.GetText());
  EXPECT_EQ(4, run.book.outlineRoots[1]->sequence);
}

TEST(NCXDocument, ArgumentAndEntryFailures) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("mimetype", "m", 0)}));
  auto reader = Make<CBLNCXParser>();
  BLPackage book;
  book.outlineRoots.push_back(new NavPoint);
  EXPECT_EQ(BL_E_DOC_ARGS, ParseNCXDocument(nullptr, CWideString(L"t.ncx"), f.Container(), reader.get()));
  EXPECT_EQ(BL_E_DOC_ARGS, ParseNCXDocument(&book, CWideString(), f.Container(), reader.get()));
  // Argument failures leave outlineRoots untouched, while a failed open has already cleared them.
  EXPECT_EQ(1u, book.outlineRoots.size());
  EXPECT_EQ(BL_E_DOC_OPEN, ParseNCXDocument(&book, CWideString(L"t.ncx"), f.Container(), reader.get()));
  EXPECT_TRUE(book.outlineRoots.empty());
}

// ---- the base reader ----------------------------------------------------

class Recorder final : public CBLXMLParser {
 public:
  void DeletingDestructor() override { delete this; }
  // Start tags are logged as "<name", end tags as "/name" and text as is. A stop element calls
  // SetStop, and an oom element throws bad_alloc to test how Parse copes with an exception from a
  // handler.
  int StartElement(const wchar_t* name, const wchar_t**) override {
    log += L"<";
    log += name;
    if (NameEquals(name, L"stop")) SetStop();
    if (NameEquals(name, L"oom")) throw std::bad_alloc();
    return 0;
  }
  int EndElement(const wchar_t* name) override {
    log += L"/";
    log += name;
    return 0;
  }
  int CharacterData(const wchar_t* text, int length) override {
    log.append(text, static_cast<size_t>(length));
    return 0;
  }
  std::wstring log;
};

TEST(XMLParser, StopsDispatchingButKeepsCheckingSyntax) {
  ArchiveFixture f;
  std::string longText(3000, 'x');
  ASSERT_EQ(0, f.Open({Doc("ok.xml", "<a>" + longText + "<stop/><b>hidden</b></a>"),
                       Doc("bad.xml", "<a><stop/><b></c></a>"), Doc("empty.xml", "")}));
  auto recorder = Make<Recorder>();
  IQorStream* s = nullptr;
  ASSERT_EQ(0, f.Container()->OpenEntry(L"ok.xml", &s));
  EXPECT_EQ(0, recorder->Parse(s));
  // Parse opens the stream and closes it again before returning.
  EXPECT_FALSE(s->IsOpen());
  // The stop request does not outlast the parse.
  EXPECT_FALSE(recorder->Stopped());
  // 3000 characters of text before stop show that text split across reads reaches the handler
  // whole, and that nothing after stop arrives.
  EXPECT_EQ(L"<a" + std::wstring(3000, L'x') + L"<stop", recorder->log);
  f.Container()->CloseEntry(L"ok.xml");

  ASSERT_EQ(0, f.Container()->OpenEntry(L"bad.xml", &s));
  // Events stop at stop, yet the mismatched end tag after it is still found.
  EXPECT_EQ(BL_E_XML_SYNTAX, recorder->Parse(s));
  f.Container()->CloseEntry(L"bad.xml");
  ASSERT_EQ(0, f.Container()->OpenEntry(L"empty.xml", &s));
  EXPECT_EQ(0, recorder->Parse(s));
  f.Container()->CloseEntry(L"empty.xml");
  EXPECT_EQ(QOR_E_BADARG, recorder->Parse(nullptr));
}

TEST(XMLParser, HandlerOutOfMemoryStopsTheParseWithCode8) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("oom.xml", "<a><oom/><b/></a>"), Doc("ok.xml", "<c/>")}));
  auto recorder = Make<Recorder>();
  IQorStream* s = nullptr;
  ASSERT_EQ(0, f.Container()->OpenEntry(L"oom.xml", &s));
  // After the throw, no further events arrive and the code is QOR_E_NOMEMORY rather than a
  // propagated exception.
  EXPECT_EQ(QOR_E_NOMEMORY, recorder->Parse(s));
  EXPECT_EQ(L"<a<oom", recorder->log);
  f.Container()->CloseEntry(L"oom.xml");
  // The reader stays usable.
  recorder->log.clear();
  ASSERT_EQ(0, f.Container()->OpenEntry(L"ok.xml", &s));
  EXPECT_EQ(0, recorder->Parse(s));
  EXPECT_EQ(L"<c/c", recorder->log);
  f.Container()->CloseEntry(L"ok.xml");
}

TEST(XMLParser, NameHelpers) {
  auto r = Make<Recorder>();
  const wchar_t* rest = nullptr;
  // LocalNameIs compares the part after any colon, with letter case significant.
  EXPECT_TRUE(r->LocalNameIs(L"opf:package", L"package"));
  EXPECT_TRUE(r->LocalNameIs(L"package", L"package"));
  EXPECT_FALSE(r->LocalNameIs(L"xpackage", L"package"));
  EXPECT_FALSE(r->LocalNameIs(L"Package", L"package"));
  EXPECT_FALSE(r->LocalNameIs(nullptr, L"package"));
  EXPECT_TRUE(r->StripPrefix(L"dc", L"dc:title", &rest));
  EXPECT_STREQ(L"title", rest);
  // On failure StripPrefix leaves rest at the whole name; a prefix with no colon or no local part
  // never matches.
  EXPECT_FALSE(r->StripPrefix(L"dc", L"dcx:title", &rest));
  EXPECT_STREQ(L"dcx:title", rest);
  EXPECT_FALSE(r->StripPrefix(L"dc", L"dc", &rest));
  EXPECT_FALSE(r->StripPrefix(nullptr, L"dc:title", &rest));
  const wchar_t* attrs[] = {L"id", L"1", L"ID", L"2", nullptr};
  // Attribute names are matched with letter case significant, and the list ends at a null name.
  EXPECT_STREQ(L"2", r->GetAttribute(attrs, L"ID"));
  EXPECT_EQ(nullptr, r->GetAttribute(attrs, L"Id"));
}

}  // namespace

namespace {

// The readers see the same document whatever the size of each read.
TEST(XMLParser, ReadersAreIndependentOfReadSizes) {
  std::string opf = std::string(kOpfHead) +
                    "<package xmlns:dc='http://purl.org/dc/elements/1.1/'><metadata>"
                    "<dc:title>Caf\xC3\xA9 &amp; \xE6\x9C\xAC &#x1F600; end</dc:title><dc:creator>A</dc:creator>"
                    "<dc:creator>B</dc:creator></metadata><manifest><item id='a' href='a.xhtml'/></manifest>"
                    "<spine><itemref idref='a'/><itemref idref='a'/></spine></package>";
  std::string ncx = std::string(kNcxHead) + Point("L&#38;1 \xC3\xA9", Point("inner")) + "</navMap></ncx>";
  // Caps as small as one byte per read split UTF-8 sequences, character references and tags across
  // reads, and the results must not change with the cap. Two itemrefs to one item still give two
  // spine slots.
  for (int64_t cap : {1, 2, 3, 5, 7, 64, 1000, 0}) {
    CProbeStream::Probe probe;
    probe.readCap = cap;
    BLPackage book;
    auto reader = Make<CBLOPFParser>();
    // Begin binds the reader to the book and to the document path that hrefs resolve against.
    reader->Begin(&book, CWideString(L"OEBPS/content.opf"));
    QorStreamPtr stream(new CProbeStream(opf, &probe));
    EXPECT_EQ(0, reader->Parse(stream.get()));
    reader->FlushText();
    EXPECT_EQ(L"Caf\u00E9 & \u672C \U0001F600 end", Slot(book, BL_META_TITLE)) << cap;
    EXPECT_EQ(L"AB", Slot(book, BL_META_CREATOR)) << cap;
    EXPECT_EQ(2u, book.spine.size()) << cap;

    CProbeStream::Probe ncxProbe;
    ncxProbe.readCap = cap;
    auto nav = Make<CBLNCXParser>();
    // The NCX reader fills the same book, so its single root is checked on each pass.
    nav->Begin(&book, CWideString(L"toc.ncx"));
    QorStreamPtr ncxStream(new CProbeStream(ncx, &ncxProbe));
    EXPECT_EQ(0, nav->Parse(ncxStream.get()));
    ASSERT_EQ(1u, book.outlineRoots.size()) << cap;
    EXPECT_STREQ(L"L&1 \u00E9", book.outlineRoots[0]->label.GetText()) << cap;
    ASSERT_NE(nullptr, book.outlineRoots[0]->children);
    EXPECT_STREQ(L"inner", (*book.outlineRoots[0]->children)[0]->label.GetText());
  }
}

TEST(XMLParser, ReadFailuresAreReported) {
  std::string opf = std::string(kOpfHead) + "<package><spine/></package>";
  // The document is longer than three 16-byte reads, so each chosen failure lands before the end
  // and must surface as BL_E_XML_READ.
  for (int failAt = 1; failAt <= 3; ++failAt) {
    CProbeStream::Probe probe;
    probe.readCap = 16;
    probe.failReadAt = failAt;
    BLPackage book;
    auto reader = Make<CBLOPFParser>();
    reader->Begin(&book, CWideString(L"a.opf"));
    QorStreamPtr stream(new CProbeStream(opf, &probe));
    EXPECT_EQ(BL_E_XML_READ, reader->Parse(stream.get())) << failAt;
  }
}

}  // namespace

namespace {

// Everything after a long start tag, comment or processing instruction
// arrives even when the rest of the document is shorter than the token.
TEST(XMLParser, LongTokensDoNotHideWhatFollows) {
  // A 40000-character token is longer than the 400 paragraphs that follow it (3200 bytes), so the
  // tail must not be held back waiting for more input. A head that is itself a p element adds one
  // "/p" to the count.
  for (size_t length : {size_t{3000}, size_t{40000}}) {
    std::string big(length, 'h');
    OPFRun run;
    ReadOPF(std::string(kOpfHead) + "<package><manifest><item id='a' href='" + big +
                "'/><item id='b' href='b.xhtml'/></manifest><spine><itemref idref='b'/></spine></package>",
            &run);
    EXPECT_EQ(0, run.result) << length;
    EXPECT_EQ(1u, run.book.spine.size()) << length;

    std::string paragraphs;
    for (int i = 0; i < 400; ++i) paragraphs += "<p>x</p>";
    struct {
      const char* what;
      std::string head;
    } tokens[] = {
        {"attribute", "<p title='" + big + "'>x</p>"},
        {"comment", "<!--" + big + "-->"},
        {"processing instruction", "<?pi " + big + "?>"},
    };
    for (const auto& t : tokens) {
      ArchiveFixture f;
      ASSERT_EQ(0, f.Open({Doc("c.xhtml", "<html><body>" + t.head + paragraphs + "</body></html>")}));
      auto recorder = Make<Recorder>();
      IQorStream* s = nullptr;
      ASSERT_EQ(0, f.Container()->OpenEntry(L"c.xhtml", &s));
      EXPECT_EQ(0, recorder->Parse(s)) << t.what << length;
      f.Container()->CloseEntry(L"c.xhtml");
      size_t count = 0;
      for (size_t at = recorder->log.find(L"/p"); at != std::wstring::npos; at = recorder->log.find(L"/p", at + 1))
        ++count;
      EXPECT_EQ(t.head[1] == 'p' ? 401u : 400u, count) << t.what << length;
      EXPECT_EQ(L"/body/html", recorder->log.substr(recorder->log.size() - 10)) << t.what << length;
    }
  }
}

TEST(XMLParser, EndOfInputKeepsTolerancesAndChecksSyntax) {
  std::string big(5000, 'q');
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Doc("cut.xml", "<a><b x='" + big + "'/><c>te"),
                       Doc("bad.xml", "<a><b x='" + big + "'/></c>"),
                       Doc("after.xml", "<a><b x='" + big + "'/></a>")}));
  auto recorder = Make<Recorder>();
  IQorStream* s = nullptr;
  // Cut short: every complete tag arrives and the parse succeeds.
  ASSERT_EQ(0, f.Container()->OpenEntry(L"cut.xml", &s));
  EXPECT_EQ(0, recorder->Parse(s));
  // Only the first 8 characters are compared, because how much of the cut text arrives is not
  // fixed.
  EXPECT_EQ(L"<a<b/b<c", recorder->log.substr(0, 8));
  f.Container()->CloseEntry(L"cut.xml");
  // A syntax error in the held-back part still fails.
  ASSERT_EQ(0, f.Container()->OpenEntry(L"bad.xml", &s));
  EXPECT_EQ(BL_E_XML_SYNTAX, recorder->Parse(s));
  f.Container()->CloseEntry(L"bad.xml");
  // The next document on the same reader streams as before.
  recorder->log.clear();
  ASSERT_EQ(0, f.Container()->OpenEntry(L"after.xml", &s));
  EXPECT_EQ(0, recorder->Parse(s));
  EXPECT_EQ(L"<a<b/b/a", recorder->log);
  f.Container()->CloseEntry(L"after.xml");
  // Through the package reader a syntax error is a document that failed.
  OPFRun run;
  // The item has no id and a long href, and the end tag that follows does not match.
  ReadOPF(std::string(kOpfHead) + "<package><manifest><item href='" + big + "'/></x></package>", &run);
  EXPECT_EQ(BL_E_DOC_PARSE, run.result);
}

}  // namespace
