// The EPUB engine in one include, room by room (see CMakeLists.txt).
//
// package
//   ocf_container.h        COCFContainer, the book's archive and its entries
//   xml_parser.h           CBLXMLParser, base of the XML document readers
//   root_parser.h          container.xml reader
//   opf_parser.h           package document reader
//   ncx_parser.h           navigation document reader
//   package_documents.h    ParseContainerDocument, ParseOPFDocument, ParseNCXDocument
//   package_records.h      ManifestItem, SpineRecord, LinkTarget, NavPoint, BLPackage
//   id_generator.h         CBLIDGenerator, NextId
//   compare_wide.h         CompareWide and the key orders
//   path_helpers.h         ResolveRelativePath, DuplicateText
//   white_space.h          CollapseWhiteSpace, CollapseWhiteSpaceInto
// styles
//   style_record.h         __BLSTYLE and its groups: create, copy, inherit, merge
//   bookloom_host.h        host records and interfaces
//   style_vocabulary.h     CBLStyleVocabulary: keywords, colours, tag records
//   tag_vocabulary.h       the 92 element names and their tag ids
//   style_tables_lifetime.h  StartStyleTables: vocabulary, empty and default style
//   css_values.h           the CSS value parsers and the url list
//   rule_table.h           RegisterRule, the cascade, sheets, BLStyledPackage
//   style_sheet_parser.h   CBLPageStyleParser: CSS text and sheets into the rule table
//   font_faces.h           __BLFONTFACE, font families, ResolveFontFaces
//   default_style_sheet.h  LoadDefaultStyleSheet
// content
//   document_structure.h   DocumentStructure, StructureItem and their dump
//   content_site.h         CBLContentSite, what the tag actions may do
//   tag_actions.h          what each element produces; attribute records
//   content_parser.h       CBLBookPageParser, ParseContentDocument
// objects
//   book_impl.h            CBLBookImpl: opening the package, loading documents
//   book_objects.h         BLBookData, pages, outline, resources, style table
// layout
//   block_layout.h         CBLBlockProcessor over LythProcessor
//   structure_doc.h        CBLStructureDoc and its processor pool
//   page_flow.h            LayoutSpineDocument
// book
//   book.h                 CBLBook, its steps; raw pages
#pragma once

#include "block_layout.h"
#include "book.h"
#include "book_impl.h"
#include "book_objects.h"
#include "bookloom_host.h"
#include "compare_wide.h"
#include "content_parser.h"
#include "content_site.h"
#include "css_values.h"
#include "default_style_sheet.h"
#include "document_structure.h"
#include "font_faces.h"
#include "id_generator.h"
#include "ncx_parser.h"
#include "ocf_container.h"
#include "opf_parser.h"
#include "package_documents.h"
#include "package_records.h"
#include "page_flow.h"
#include "path_helpers.h"
#include "root_parser.h"
#include "rule_table.h"
#include "structure_doc.h"
#include "style_record.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "style_vocabulary.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"
#include "white_space.h"
#include "xml_parser.h"
