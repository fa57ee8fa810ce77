// A small EPUB written by the tests' archive writer: a container document,
// a package document listing the content documents (and an NCX unless a
// test leaves it out), the documents under "OEBPS/".
#pragma once

#include <string>
#include <vector>

#include "zip_writer.h"

namespace epubtest {

struct Doc {
  std::string name;  // under OEBPS/
  std::string xhtml;
  bool inArchive = true;
  bool inSpine = true;
};

inline std::string Xhtml(const std::string& body, const std::string& head = "") {
  return "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>" + head +
         "</head><body>" + body + "</body></html>";
}

struct BookSpec {
  std::string metadata = "<dc:title>A Book</dc:title>";
  std::vector<Doc> docs;
  std::string manifestExtra;  // more <item> elements
  std::string guide;          // the guide's <reference> elements
  std::string navMap;         // the NCX's navMap content; no NCX when empty
  std::vector<ziptest::ZipEntry> extra;  // more archive entries (names as given)
  bool withSpine = true;
  std::string containerXml;   // replaces the container document when set

  std::string Build() const {
    std::vector<ziptest::ZipEntry> entries;
    entries.push_back({"mimetype", "application/epub+zip", 0});
    std::string container = containerXml.empty()
                                ? "<?xml version='1.0'?><container version='1.0' "
                                  "xmlns='urn:oasis:names:tc:opendocument:xmlns:container'><rootfiles>"
                                  "<rootfile full-path='OEBPS/content.opf' media-type='application/oebps-package+xml'/>"
                                  "</rootfiles></container>"
                                : containerXml;
    entries.push_back({"META-INF/container.xml", container, 8});
    std::string manifest, spine;
    for (size_t i = 0; i < docs.size(); ++i) {
      std::string id = "d" + std::to_string(i + 1);
      manifest += "<item id='" + id + "' href='" + docs[i].name + "' media-type='application/xhtml+xml'/>";
      if (docs[i].inSpine) spine += "<itemref idref='" + id + "'/>";
      if (docs[i].inArchive) entries.push_back({"OEBPS/" + docs[i].name, docs[i].xhtml, 8});
    }
    if (!navMap.empty()) {
      manifest += "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>";
      entries.push_back({"OEBPS/toc.ncx",
                         "<?xml version='1.0'?><ncx xmlns='http://www.daisy.org/z3986/2005/ncx/' version='2005-1'>"
                         "<docTitle><text>T</text></docTitle><navMap>" + navMap + "</navMap></ncx>",
                         8});
    }
    std::string opf = "<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf' version='2.0'>"
                      "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/' "
                      "xmlns:opf='http://www.idpf.org/2007/opf'>" + metadata + "</metadata><manifest>" + manifest +
                      manifestExtra + "</manifest>";
    if (withSpine) opf += std::string("<spine") + (navMap.empty() ? "" : " toc='ncx'") + ">" + spine + "</spine>";
    if (!guide.empty()) opf += "<guide>" + guide + "</guide>";
    opf += "</package>";
    entries.push_back({"OEBPS/content.opf", opf, 8});
    for (const ziptest::ZipEntry& e : extra) entries.push_back(e);
    return ziptest::BuildZip(entries);
  }
};

// A navPoint with its children's markup.
inline std::string NavPoint(const std::string& label, const std::string& src, const std::string& children = "") {
  return "<navPoint><navLabel><text>" + label + "</text></navLabel><content src='" + src + "'/>" + children +
         "</navPoint>";
}

// Three chapters, each a heading and a few paragraphs; chapter 2 holds an
// element with id "sec" and chapter 3 a note "note1" and a link to it.
inline BookSpec ThreeChapters() {
  BookSpec spec;
  std::string para = "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.</p>";
  spec.docs.push_back({"ch1.xhtml", Xhtml("<h1>One</h1>" + para + para +
                                          "<p><a href='ch2.xhtml#sec'>to sec</a> <a href='ch2.xhtml'>to two</a></p>")});
  spec.docs.push_back({"ch2.xhtml", Xhtml("<h1>Two</h1>" + para + para + para + "<h2 id='sec'>Section</h2>" + para)});
  spec.docs.push_back({"ch3.xhtml", Xhtml("<h1>Three</h1><p><a href='#note1'>note</a></p>" + para + para +
                                          "<p id='note1'>The note.</p>")});
  spec.navMap = NavPoint("One", "ch1.xhtml") + NavPoint("Two", "ch2.xhtml", NavPoint("Sec", "ch2.xhtml#sec")) +
                NavPoint("Three", "ch3.xhtml");
  return spec;
}

}  // namespace epubtest
