// Telling a xacro file from a URDF by what it does, not by what it declares: xacro's own
// output keeps the xmlns:xacro declaration on <robot>, so a file counts as xacro only
// where it uses xacro: an element or attribute in xacro's namespace (<xacro:property>,
// <xacro:include>, ...), or a ${...} or $(...) substitution in an attribute or text.
#pragma once

#include <tinyxml2.h>

#include <string>

namespace xacro {

// True if the document under root uses xacro; then use says how and where, as in
// "<xacro:property> at line 3".
bool find_xacro_use(const tinyxml2::XMLElement* root, std::string& use);

}  // namespace xacro
