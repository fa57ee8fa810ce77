// The EPUB engine's archive, package and vocabulary layer: one include.
//
//   ocf_container.h        COCFContainer, the book's archive and its entries
//   xml_parser.h           CBLXMLParser, base of the XML document readers
//   root_parser.h          container.xml reader
//   opf_parser.h           package document reader
//   ncx_parser.h           navigation document reader
//   package_documents.h    ParseContainerDocument, ParseOPFDocument, ParseNCXDocument
//   package_records.h      ManifestItem, SpineRecord, LinkTarget, NavPoint, CBLBookImpl
//   style_vocabulary.h     CBLStyleVocabulary: keywords, colours, tag records
//   default_style_sheet.h  LoadDefaultStyleSheet
//   style_record.h         __BLSTYLE and its groups: create, copy, inherit, merge
//   style_tables_lifetime.h  StartStyleTables: vocabulary, empty and default style
//   css_values.h           the CSS value parsers and the url list
//   style_sheet_parser.h   CBLPageStyleParser: CSS text and sheets into the rule table
//   rule_table.h           RegisterRule, the cascade, sheets, rule matching
//   font_faces.h           __BLFONTFACE, font families, ResolveFontFaces
//   tag_vocabulary.h       the 92 element names and their tag ids
//   id_generator.h         CBLIDGenerator, NextId
//   block_layout.h         CBLBlockProcessor over LythProcessor
//   compare_wide.h         CompareWide and the key orders
//   path_helpers.h         ResolveRelativePath, DuplicateText
//   white_space.h          CollapseWhiteSpace
#pragma once

#include "block_layout.h"
#include "compare_wide.h"
#include "css_values.h"
#include "default_style_sheet.h"
#include "font_faces.h"
#include "id_generator.h"
#include "ncx_parser.h"
#include "ocf_container.h"
#include "opf_parser.h"
#include "package_documents.h"
#include "package_records.h"
#include "path_helpers.h"
#include "root_parser.h"
#include "rule_table.h"
#include "style_record.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "style_vocabulary.h"
#include "tag_vocabulary.h"
#include "white_space.h"
#include "xml_parser.h"
