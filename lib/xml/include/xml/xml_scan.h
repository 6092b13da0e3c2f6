// What can be told of XML text without parsing it: the name of a file's root element
// (how a URDF is told from a mesh file, whatever its name), and how deep the elements of
// a text nest and how many attributes they hold, so that text past any robot description
// or package manifest is refused before a parser that could stall or recurse on it (urdfdom's
// on Debian 12 follows nesting by recursion) sees it. And parsing itself, with TinyXML2 on
// every release, with a message a person can act on when the text is not XML.
#pragma once

#include <tinyxml2.h>

#include <string>

namespace xml {

// True if path is a regular file whose root element is <name>. Reads only as far as the
// first element.
bool root_element_is(const std::string& path, const std::string& name);

// True if text is UTF-16 (a byte order mark, or "<" as two bytes), which robot
// descriptions never are; and its ASCII characters, every other one as '?'.
bool utf16(const std::string& text);
std::string ascii_of_utf16(const std::string& text);

// True if text's DOCTYPE has an internal subset ("<!DOCTYPE robot [ ... ]>"): entity and
// element declarations, which no robot description needs.
bool declares_internal_subset(const std::string& text);

// How deep the elements nest, and the most attributes one element holds, counted from
// the tags alone (comments, CDATA, declarations and quoted attribute values skipped).
struct xml_shape {
    int depth = 0;
    int attributes = 0;
};
xml_shape shape_of(const std::string& text);
// Past these, far past any robot description or package manifest, text is refused before
// it is parsed: some parsers follow nesting by recursion, and both XML libraries look up
// an element's attributes one by one, so that many attributes on one element take time
// that grows with their square.
constexpr int max_depth = 1000;
constexpr int max_attributes = 1000;

// Parses text into xml; false with why ("malformed XML at line 3: ...") if it is not
// well-formed XML, or nests or holds attributes past the bounds above.
bool parse(const std::string& text, tinyxml2::XMLDocument& xml, std::string& why);

}  // namespace xml
