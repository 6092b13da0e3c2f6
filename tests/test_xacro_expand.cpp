// The xacro expansion: small files written into a scratch folder and expanded, checked on
// their output (properties and their scopes, macros, blocks, includes, conditionals,
// arguments, substitutions), on their messages (file, line and the chain that led
// there), on hostile files each refused quickly in one line, and on four vendor
// descriptions as published, which must expand to the same robot as the reference xacro's.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "xacro/expand.h"

namespace {

namespace fs = std::filesystem;

const std::string xacro_ns = "xmlns:xacro=\"http://www.ros.org/wiki/xacro\"";

// Wraps a body in a root named r carrying the xacro namespace; the body starts on the file's
// second line, which is why the messages expected below name main.xacro:2 or main.xacro:3.
std::string robot(const std::string& body) { return "<robot name=\"r\" " + xacro_ns + ">\n" + body + "\n</robot>\n"; }

// A scratch folder of files, removed afterwards.
class scratch {
public:
    // mkdtemp replaces the trailing XXXXXX in the buffer itself and creates the folder, so
    // pattern.data() must be the writable string; when it fails, folder stays empty and the
    // destructor removes nothing.
    scratch() {
        std::string pattern = (fs::temp_directory_path() / "xacro-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ~scratch() {
        // The error_code overload reports a failed removal here instead of throwing from a
        // destructor.
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // Creates any subfolders the name holds, such as sub/ or pkg/urdf/, before writing. The stream
    // is a temporary closed at the end of its statement, so the whole text is on disk before
    // expand reads it. Returns the full path.
    std::string write(const std::string& name, const std::string& text) const {
        const fs::path path = fs::path(folder) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // The refusal cases expect every message to begin with this folder, since messages name files
    // by their full path under it.
    std::string folder;
};

// The elements under the root, each printed compactly, whitespace-only text left out:
// what a comparison of outputs looks at.
std::string body_of(const std::string& xml) {
    // Output that does not parse, or has no root, becomes "<not xml>", which equals no expected
    // body, so the comparison fails instead of crashing.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return "<not xml>";
    std::string out;
    // Direct children of the root, text nodes included, are concatenated; comments are skipped so
    // they never enter a comparison.
    for (const tinyxml2::XMLNode* n = doc.RootElement()->FirstChild(); n != nullptr; n = n->NextSibling()) {
        if (n->ToComment() != nullptr) continue;
        // The second argument asks for compact printing, with no newlines or indentation, so an
        // expected body fits on one line, such as <x a="1" b="3"/>.
        tinyxml2::XMLPrinter printer(nullptr, true);
        n->Accept(&printer);
        out += printer.CStr();
    }
    return out;
}

// One expansion test: the files are written into a scratch folder and main.xacro is expanded with
// args as its arguments. The expansion suite compares expected with body_of the output. The
// refusal suite splits expected at each '|' and requires the pieces in the message, in order.
struct files_case {
    std::string name;
    std::map<std::string, std::string> files;  // main.xacro first among them by name
    std::map<std::string, std::string> args;
    std::string expected;  // body_of the output, or words the message must hold
};

// Options every case shares. Only package pkg is found, at the scratch folder's pkg subfolder; any
// other package fails with a reason, which the unknown_package refusal relies on. Only
// XACRO_TEST_VAR is set, reading from-env, so XACRO_UNSET_VAR is unset whatever the real
// environment holds.
xacro::expansion_options options_in(const scratch& s, const std::map<std::string, std::string>& args) {
    xacro::expansion_options options;
    options.args = args;
    // Copied so that the lambda captures a plain string and not the scratch object.
    const std::string folder = s.folder;
    options.find_package = [folder](const std::string& package, std::string& where, std::string& why) {
        if (package == "pkg") {
            where = folder + "/pkg";
            return true;
        }
        why = "not among the test's packages";
        return false;
    };
    options.environment = [](const std::string& name, std::string& out) {
        if (name != "XACRO_TEST_VAR") return false;
        out = "from-env";
        return true;
    };
    return options;
}

// All files are written before expanding, so the order of the map does not matter to includes.
xacro::expansion expand(const scratch& s, const files_case& c) {
    for (const auto& f : c.files) s.write(f.first, f.second);
    return xacro::expand_file(s.folder + "/main.xacro", options_in(s, c.args));
}

// Each expected body pins one rule. In the first case a refers to b before b exists and still
// reads 6 (3 * 2), so values are evaluated where they are used. default sets only an undefined
// name, so a stays 1 and b becomes 3. $$ writes a dollar sign, while a lone $5 stays as written. A
// value that is a single ${} expression keeps its type, so n = ' 0.5 ' gives n * 2 = 1.0 and l[1]
// gives 2. In the macro case, ^ takes the caller's property of the same name, ^|fallback gives
// fallback when there is none, and d:=${a*10} uses an earlier parameter: 10, then 30.
const std::vector<files_case> expansions = {
    {"lazy_property_refers_to_later",
     {{"main.xacro", robot(R"~(<xacro:property name="a" value="${b * 2}"/>
<xacro:property name="b" value="3"/><x v="${a}" w="a${b}b"/>)~")}},
     {},
     R"~(<x v="6" w="a3b"/>)~"},
    {"default_sets_only_undefined",
     {{"main.xacro", robot(R"~(<xacro:property name="a" value="1"/><xacro:property name="a" default="2"/>
<xacro:property name="b" default="3"/><x a="${a}" b="${b}"/>)~")}},
     {},
     R"~(<x a="1" b="3"/>)~"},
    {"escapes_written_literally",
     {{"main.xacro", robot(R"~(<x a="$${not} $$(arg y) $5"/>)~")}},
     {},
     R"~(<x a="${not} $(arg y) $5"/>)~"},
    {"typed_single_expression",
     {{"main.xacro", robot(R"~(<xacro:property name="l" value="${[1, 2, 3]}"/><xacro:property name="n" value=" 0.5 "/>
<x a="${l[1]}" b="${n * 2}" c="${len(l)}"/><t>${1 + 1}</t>)~")}},
     {},
     R"~(<x a="2" b="1.0" c="3"/><t>2</t>)~"},
    {"scopes_local_parent_global",
     {{"main.xacro", robot(R"~(<xacro:property name="v" value="outer"/>
<xacro:macro name="inner"><xacro:property name="g" value="G" scope="global"/></xacro:macro>
<xacro:macro name="m" params="p">
  <xacro:property name="v" value="local"/>
  <xacro:property name="up" value="${p}-${v}" scope="parent"/>
  <xacro:inner/>
  <in v="${v}"/>
</xacro:macro>
<xacro:m p="1"/><out v="${v}" up="${up}" g="${g}"/>)~")}},
     {},
     R"~(<in v="local"/><out v="outer" up="1-local" g="G"/>)~"},
    {"macro_defaults_inherit_and_quotes",
     {{"main.xacro", robot(R"~(<xacro:property name="side" value="left"/><xacro:property name="own" value="o"/>
<xacro:macro name="m" params="a b:=2 c:='x y' side:=^ other:=^|fallback d:=${a*10} own:=${own}x">
  <x a="${a}" b="${b}" c="${c}" side="${side}" other="${other}" d="${d}" own="${own}"/>
</xacro:macro>
<xacro:m a="1"/><xacro:m a="3" b="4" side="right"/>)~")}},
     {},
     R"~(<x a="1" b="2" c="x y" side="left" other="fallback" d="10" own="ox"/><x a="3" b="4" c="x y" side="right" other="fallback" d="30" own="ox"/>)~"},
    {"blocks_one_and_content",
     {{"main.xacro", robot(R"~(<xacro:macro name="caster" params="suffix *origin **content">
  <link name="c_${suffix}"><xacro:insert_block name="origin"/><xacro:insert_block name="content"/></link>
</xacro:macro>
<xacro:property name="y" value="7"/>
<xacro:caster suffix="fl"><pose xyz="0 ${y} 0"/><container><color name="yellow"/><mass>0.1</mass></container></xacro:caster>)~")}},
     {},
     R"~(<link name="c_fl"><pose xyz="0 7 0"/><color name="yellow"/><mass>0.1</mass></link>)~"},
    {"block_property_and_blocks_passed_on",
     {{"main.xacro", robot(R"~(<xacro:property name="blk"><o v="${v}"/></xacro:property>
<xacro:macro name="inner" params="*b"><i><xacro:insert_block name="b"/></i></xacro:macro>
<xacro:macro name="outer" params="*b"><xacro:inner><xacro:insert_block name="b"/></xacro:inner></xacro:macro>
<xacro:property name="v" value="1"/>
<l><xacro:insert_block name="blk"/></l><xacro:outer><p/></xacro:outer>)~")}},
     {},
     R"~(<l><o v="1"/></l><i><p/></i>)~"},
    {"macros_call_macros_and_call_by_name",
     {{"main.xacro", robot(R"~(<xacro:macro name="leaf" params="n"><leaf n="${n}"/></xacro:macro>
<xacro:macro name="pair" params="n"><xacro:leaf n="${n}a"/><xacro:call macro="leaf" n="${n}b"/></xacro:macro>
<xacro:property name="which" value="pair"/><xacro:call macro="${which}" n="x"/>)~")}},
     {},
     R"~(<leaf n="xa"/><leaf n="xb"/>)~"},
    {"include_with_namespace_and_find",
     {{"main.xacro", robot(R"~(<xacro:include filename="$(find pkg)/urdf/parts.xacro" ns="parts"/>
<xacro:include filename="sub/plain.xacro"/>
<x len="${parts.len}" plain="${plain}"/><xacro:parts.part n="1"/>)~")},
      {"pkg/urdf/parts.xacro", robot(R"~(<xacro:property name="len" value="0.25"/>
<xacro:macro name="part" params="n"><part n="${n}" len="${len}"/></xacro:macro>)~")},
      {"sub/plain.xacro", robot(R"~(<xacro:property name="plain" value="$(dirname)"/>)~")}},
     {},
     ""},  // checked below: the folder differs per run
    {"conditionals",
     {{"main.xacro", robot(R"~(<xacro:property name="n" value="6"/>
<xacro:if value="true"><a/></xacro:if><xacro:if value="0"><b/></xacro:if><xacro:unless value="False"><c/></xacro:unless>
<xacro:if value="${n == 6}"><d/></xacro:if><xacro:unless value="${n > 5}"><e/></xacro:unless><xacro:if value="1"><f/></xacro:if>)~")}},
     {},
     R"~(<a/><c/><d/><f/>)~"},
    {"args_defaults_and_command_line",
     {{"main.xacro", robot(R"~(<xacro:arg name="dof" default="7"/><xacro:arg name="kind" default="arm"/>
<xacro:macro name="m" params="dof"><x six="${dof == 6}" kind="$(arg kind)"/></xacro:macro>
<xacro:m dof="$(arg dof)"/><y e="$(eval dof * 2)"/>)~")}},
     {{"dof", "6"}},
     R"~(<x six="True" kind="arm"/><y e="12"/>)~"},
    {"environment",
     {{"main.xacro",
       robot(
           R"~(<x a="$(env XACRO_TEST_VAR)" b="$(optenv XACRO_UNSET_VAR two words)" c="$(optenv XACRO_TEST_VAR no)"/>)~")}},
     {},
     R"~(<x a="from-env" b="two words" c="from-env"/>)~"},
    {"element_and_attribute",
     {{"main.xacro", robot(R"~(<xacro:property name="tag" value="joint"/>
<xacro:element xacro:name="${tag}" type="fixed"><xacro:attribute name="name" value="j_${tag}"/></xacro:element>)~")}},
     {},
     R"~(<joint type="fixed" name="j_joint"/>)~"},
    {"load_yaml_next_to_the_file",
     {{"main.xacro", robot(R"~(<xacro:property name="c" value="${xacro.load_yaml('cfg/limits.yaml')}"/>
<limit upper="${c['joint']['upper']}" names="${c['names'][1]}"/>)~")},
      {"cfg/limits.yaml", "joint:\n  upper: 1.5\nnames: [a, b]\n"}},
     {},
     R"~(<limit upper="1.5" names="b"/>)~"},
};

// Parameterised over the expansions table; each files_case becomes one test, named by its name
// field.
class expansion_cases : public ::testing::TestWithParam<files_case> {};

TEST_P(expansion_cases, expands_as_xacro_does) {
    const files_case& c = GetParam();
    scratch s;
    const xacro::expansion e = expand(s, c);
    // A failed expansion prints its message, and the assertion stops the case before any
    // comparison.
    ASSERT_TRUE(e.done) << e.why;
    // The output of this case holds the scratch folder, which differs on each run, so it is
    // checked here. $(dirname) in sub/plain.xacro gives that file's folder, folder/sub, and the ns
    // attribute puts len and part under parts.
    if (c.name == "include_with_namespace_and_find") {
        EXPECT_EQ(body_of(e.text), "<x len=\"0.25\" plain=\"" + s.folder + "/sub\"/><part n=\"1\" len=\"0.25\"/>");
        // Two includes give two entries, so the top file is not listed. parts.xacro comes first
        // because it is included first.
        ASSERT_EQ(e.files_read.size(), 2u);
        EXPECT_EQ(fs::path(e.files_read[0]).filename(), "parts.xacro");
        return;
    }
    EXPECT_EQ(body_of(e.text), c.expected);
}

// gtest test names must be identifiers, which is why every case name uses only letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(xacro, expansion_cases, ::testing::ValuesIn(expansions),
                         [](const auto& test) { return test.param.name; });

TEST(xacro_expansion, declared_args_are_listed_with_defaults) {
    scratch s;
    s.write("main.xacro", robot(R"~(<xacro:arg name="a" default="1"/><xacro:arg name="b"/>)~"));
    const xacro::expansion e = xacro::expand_file(s.folder + "/main.xacro", options_in(s, {}));
    ASSERT_TRUE(e.done) << e.why;
    ASSERT_EQ(e.args.size(), 2u);
    EXPECT_EQ(e.args[0].name, "a");
    EXPECT_TRUE(e.args[0].has_default);
    EXPECT_EQ(e.args[0].default_value, "1");
    EXPECT_EQ(e.args[1].name, "b");
    EXPECT_FALSE(e.args[1].has_default);
    EXPECT_EQ(e.args[1].line, 2);
}

// A top file that cannot be opened sets cannot_open. The refusal cases expect it false, which
// tells a file that cannot be opened apart from a fault inside a file.
TEST(xacro_expansion, a_top_file_that_cannot_be_opened_says_so) {
    scratch s;
    const xacro::expansion e = xacro::expand_file(s.folder + "/missing.xacro", options_in(s, {}));
    EXPECT_FALSE(e.done);
    EXPECT_TRUE(e.cannot_open);
}

// Messages: the first line names the file and line of the fault, then the chain.
const std::vector<files_case> refusals = {
    {"undefined_name", {{"main.xacro", robot(R"~(<x a="${nowhere + 1}"/>)~")}}, {}, "main.xacro:2: |nowhere"},
    {"local_property_not_seen_outside",
     {{"main.xacro", robot(R"~(<xacro:macro name="m"><xacro:property name="inside" value="1"/></xacro:macro>
<xacro:m/><x a="${inside}"/>)~")}},
     {},
     "main.xacro:3: |inside"},
    {"missing_parameters_named",
     {{"main.xacro", robot(R"~(<xacro:macro name="m" params="a b *blk"/>
<xacro:m a="1"/>)~")}},
     {},
     "main.xacro:3: |macro 'm' is called without its parameters|b|*blk"},
    {"unknown_attribute",
     {{"main.xacro", robot(R"~(<xacro:macro name="m" params="a"/>
<xacro:m a="1" q="2"/>)~")}},
     {},
     "main.xacro:3: |no parameter 'q'"},
    {"fault_in_macro_body_with_chain",
     {{"main.xacro", robot(R"~(<xacro:include filename="inc.xacro"/>
<xacro:outer/>)~")},
      {"inc.xacro", robot(R"~(<xacro:macro name="inner">
  <x a="${1 / 0}"/>
</xacro:macro>
<xacro:macro name="outer"><xacro:inner/></xacro:macro>)~")}},
     {},
     "inc.xacro:3: |\n  in macro 'inner' called at |inc.xacro:5\n  in macro 'outer' called at |main.xacro:3"},
    {"fault_in_included_file",
     {{"main.xacro", robot(R"~(<xacro:include filename="inc.xacro"/>)~")},
      {"inc.xacro", robot(R"~(<xacro:if value="maybe"/>)~")}},
     {},
     "inc.xacro:2: |not a boolean|\n  included from |main.xacro:2"},
    {"missing_include",
     {{"main.xacro", robot(R"~(<xacro:include filename="gone.xacro"/>)~")}},
     {},
     "main.xacro:2: |gone.xacro|no such file"},
    {"unknown_package",
     {{"main.xacro", robot(R"~(<xacro:include filename="$(find elsewhere)/x.xacro"/>)~")}},
     {},
     "main.xacro:2: |elsewhere"},
    {"arg_without_value_lists_declared",
     {{"main.xacro", robot(R"~(<xacro:arg name="dof"/><xacro:arg name="kind" default="arm"/>
<x d="$(arg dof)"/>)~")}},
     {},
     "main.xacro:3: |argument 'dof' has no value|dof:=VALUE|dof (no default)|kind:=arm"},
    {"unknown_macro",
     {{"main.xacro", robot(R"~(<xacro:nothing_here/>)~")}},
     {},
     "main.xacro:2: |unknown macro 'nothing_here'"},
    {"unset_environment_variable",
     {{"main.xacro", robot(R"~(<x a="$(env XACRO_UNSET_VAR)"/>)~")}},
     {},
     "main.xacro:2: |XACRO_UNSET_VAR"},
    {"unterminated_substitution", {{"main.xacro", robot(R"~(<x a="${1 + "/>)~")}}, {}, "main.xacro:2: |no closing }"},
    {"malformed_include",
     {{"main.xacro", robot(R"~(<xacro:include filename="bad.xacro"/>)~")}, {"bad.xacro", "<robot><a></robot>"}},
     {},
     "main.xacro:2: |bad.xacro|malformed XML"},
};

// Splits at every '|'. "main.xacro:3: |no parameter 'q'" gives "main.xacro:3: " and "no parameter
// 'q'". Text with no bar gives one part holding all of it.
std::vector<std::string> parts_of(const std::string& expected) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // After each piece, start moves one past its bar, so the next search begins after it.
    for (std::size_t bar; (bar = expected.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(expected.substr(start, bar - start));
    // The text after the last bar, which is empty when the text ends in a bar.
    parts.push_back(expected.substr(start));
    return parts;
}

class refusal_cases : public ::testing::TestWithParam<files_case> {};

TEST_P(refusal_cases, name_file_line_and_chain) {
    const files_case& c = GetParam();
    scratch s;
    const xacro::expansion e = expand(s, c);
    // Each case must be a refusal inside a file that was opened, not a file that could not be
    // opened.
    ASSERT_FALSE(e.done);
    EXPECT_FALSE(e.cannot_open);
    // The first line starts with the file's path; each part is found in order.
    std::size_t from = 0;
    // Each part is searched only after the end of the previous match, so order is checked. In
    // fault_in_macro_body_with_chain, the fault at inc.xacro:3 (the ${1 / 0} line) must come
    // before inner's call at inc.xacro:5, and that before outer's call at main.xacro:3.
    for (const std::string& part : parts_of(c.expected)) {
        const std::size_t found = e.why.find(part, from);
        ASSERT_NE(found, std::string::npos) << "'" << part << "' not in:\n" << e.why;
        from = found + part.size();
    }
    // rfind with position 0 tests whether the message starts with the scratch folder, that is,
    // whether it opens with the full path of the file at fault.
    EXPECT_EQ(e.why.rfind(s.folder, 0), 0u) << e.why;
}

INSTANTIATE_TEST_SUITE_P(xacro, refusal_cases, ::testing::ValuesIn(refusals),
                         [](const auto& test) { return test.param.name; });

// Hostile files: each refused in one line naming the bound, in well under a second.
struct hostile_case {
    std::string name;
    std::map<std::string, std::string> files;
    std::string bound;  // words of the message
};

// Puts depth copies of open before inside and depth copies of close after it: nest_around(2, "x")
// gives <a><a>x</a></a>. With "$(find " and ")" it builds nested substitutions instead of
// elements.
std::string nest_around(int depth, const std::string& inside, const std::string& open = "<a>",
                        const std::string& close = "</a>") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inside;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

std::string deep_nesting(int depth) { return nest_around(depth, ""); }

// Each m_i calls m_{i-1} twice, so one call of m_levels expands to 2^levels leaves: 12 levels give
// 4096, and 40 give about 1.1e12. The 40-level file must be stopped by a bound, since it could
// never be expanded in full.
std::string doubling_macros(int levels) {
    std::string text = "<xacro:macro name=\"m0\"><leaf/></xacro:macro>\n";
    for (int i = 1; i <= levels; ++i)
        text += "<xacro:macro name=\"m" + std::to_string(i) + "\"><xacro:m" + std::to_string(i - 1) + "/><xacro:m" +
                std::to_string(i - 1) + "/></xacro:macro>\n";
    return robot(text + "<xacro:m" + std::to_string(levels) + "/>");
}

// Macros each nesting depth elements around a call of the one before: each file within
// the parser's nesting, the output past the output's.
std::string stacked_macros(int count, int depth) {
    // m0 holds depth nested elements, and each later macro wraps a call of the one before in depth
    // more. The output then nests count * depth deep, for example 12 * 90 = 1080, past 1000, while
    // no macro in the file nests much more than 90.
    std::string text = "<xacro:macro name=\"m0\">" + deep_nesting(depth) + "</xacro:macro>\n";
    for (int i = 1; i < count; ++i)
        text += "<xacro:macro name=\"m" + std::to_string(i) + "\">" +
                nest_around(depth, "<xacro:m" + std::to_string(i - 1) + "/>") + "</xacro:macro>\n";
    return robot(text + "<xacro:m" + std::to_string(count - 1) + "/>");
}

// p_i is defined as ${p_{i-1}}, so reading p_length resolves a chain of length lookups; 5000 is
// far past the 100-deep bound the case expects.
std::string property_chain(int length) {
    std::string text = "<xacro:property name=\"p0\" value=\"1\"/>\n";
    for (int i = 1; i <= length; ++i)
        text += "<xacro:property name=\"p" + std::to_string(i) + "\" value=\"${p" + std::to_string(i - 1) + "}\"/>\n";
    return robot(text + "<x v=\"${p" + std::to_string(length) + "}\"/>");
}

// Each case names words its message must hold. include_cycle goes main → a → b → a. deep_nesting
// nests 100000 elements in the file itself. property_defined_by_itself has a and b refer to each
// other. huge_string_expression asks for a string of 10^9 characters and expects only the
// location.
const std::vector<hostile_case> hostile = {
    {"macro_calling_itself",
     {{"main.xacro", robot(R"~(<xacro:macro name="m"><a/><xacro:m/></xacro:macro><xacro:m/>)~")}},
     "nest more than 100 deep"},
    {"exponential_macros", {{"main.xacro", doubling_macros(40)}}, "more than 100000 macro calls"},
    {"include_cycle",
     {{"main.xacro", robot(R"~(<xacro:include filename="a.xacro"/>)~")},
      {"a.xacro", robot(R"~(<xacro:include filename="b.xacro"/>)~")},
      {"b.xacro", robot(R"~(<xacro:include filename="a.xacro"/>)~")}},
     "include cycle"},
    {"deep_nesting", {{"main.xacro", robot(deep_nesting(100000))}}, "nest more than 1000"},
    {"deep_output", {{"main.xacro", stacked_macros(12, 90)}}, "nests elements more than 1000 deep"},
    {"property_defined_by_itself",
     {{"main.xacro", robot(R"~(<xacro:property name="a" value="${b}"/><xacro:property name="b" value="${a}"/>
<x v="${a}"/>)~")}},
     "defined in terms of itself"},
    {"long_property_chain", {{"main.xacro", property_chain(5000)}}, "more than 100 deep"},
    {"block_inserting_itself",
     {{"main.xacro", robot(R"~(<xacro:property name="b"><x/><xacro:insert_block name="b"/></xacro:property>
<xacro:insert_block name="b"/>)~")}},
     "nest more than 100 deep"},
    {"nested_substitutions",
     {{"main.xacro", robot("<y a=\"" + nest_around(50, "x", "$(find ", ")") + "\"/>")}},
     "substitutions nested more than"},
    {"huge_string_expression", {{"main.xacro", robot(R"~(<x a="${'a' * 10**9}"/>)~")}}, "main.xacro:2: "},
    {"yaml_alias_bomb",
     {{"main.xacro", robot(R"~(<x a="${xacro.load_yaml('bomb.yaml')}"/>)~")},
      {"bomb.yaml",
       [] {
           // a0 is a list of ten x. Each a_i lists ten aliases of a_{i-1}, so a11 stands for 10^12
           // x once aliases are expanded, while the file is only a few hundred bytes.
           std::string y = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
           for (int i = 1; i < 12; ++i)
               y += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + [i] {
                   std::string l;
                   // The first alias gets no leading comma, giving "*a0, *a0, ..." for i = 1.
                   for (int k = 0; k < 10; ++k) l += (k ? ", *a" : "*a") + std::to_string(i - 1);
                   return l;
               }() + "]\n";
           return y;
       }()}},
     "bomb.yaml"},
};

class hostile_cases : public ::testing::TestWithParam<hostile_case> {};

TEST_P(hostile_cases, refused_quickly_in_one_line) {
    const hostile_case& c = GetParam();
    scratch s;
    for (const auto& f : c.files) s.write(f.first, f.second);
    // Only the expansion is timed, not the writing of files.
    const auto start = std::chrono::steady_clock::now();
    const xacro::expansion e = xacro::expand_file(s.folder + "/main.xacro", options_in(s, {}));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(e.done);
    // The bound's words may appear anywhere in the message, though the loop below confines every
    // line after the first to the chain.
    EXPECT_NE(e.why.find(c.bound), std::string::npos) << e.why;
    // The bound named in the message stopped it; the time is only a guard against a hang,
    // kept well under the expansion's own 30 s deadline and loose enough for a sanitizer
    // build on a loaded machine.
    EXPECT_LT(seconds, 15.0);
    // The message's first line holds the fault; the lines after it only the chain.
    std::istringstream lines(e.why);
    std::string line;
    // The first line is read and left unchecked; each later line must begin with one of the two
    // chain prefixes.
    std::getline(lines, line);
    while (std::getline(lines, line))
        EXPECT_TRUE(line.rfind("  in ", 0) == 0 || line.rfind("  included from ", 0) == 0) << line;
}

INSTANTIATE_TEST_SUITE_P(xacro, hostile_cases, ::testing::ValuesIn(hostile),
                         [](const auto& test) { return test.param.name; });

// The call, element and byte limits are raised to 2^40, so nothing but max_seconds can stop the
// 2^40-leaf expansion.
TEST(xacro_expansion, a_deadline_ends_a_long_expansion) {
    scratch s;
    s.write("main.xacro", doubling_macros(40));
    xacro::expansion_options options = options_in(s, {});
    options.limits.max_macro_calls = std::size_t{1} << 40;
    options.limits.max_elements = std::size_t{1} << 40;
    options.limits.max_output_bytes = std::size_t{1} << 40;
    options.limits.max_seconds = 0.2;
    const auto start = std::chrono::steady_clock::now();
    const xacro::expansion e = xacro::expand_file(s.folder + "/main.xacro", options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(e.done);
    EXPECT_NE(e.why.find("took longer than its limit"), std::string::npos) << e.why;
    // Unbounded otherwise: stopping at all shows the deadline; the margin is for loaded machines.
    EXPECT_LT(seconds, 10.0);
}

// The same 4096 leaves are checked against each output limit in turn.
TEST(xacro_expansion, output_bounds_are_held) {
    scratch s;
    s.write("main.xacro", doubling_macros(12));  // 4096 leaves
    xacro::expansion_options options = options_in(s, {});
    options.limits.max_elements = 1000;
    xacro::expansion e = xacro::expand_file(s.folder + "/main.xacro", options);
    ASSERT_FALSE(e.done);
    EXPECT_NE(e.why.find("1000 elements"), std::string::npos) << e.why;
    // With elements allowed, 4096 <leaf/> elements of 7 bytes each already make 28672 bytes, past
    // 10000.
    options.limits.max_elements = 1000000;
    options.limits.max_output_bytes = 10000;
    e = xacro::expand_file(s.folder + "/main.xacro", options);
    ASSERT_FALSE(e.done);
    EXPECT_NE(e.why.find("10000 bytes"), std::string::npos) << e.why;
}

// ---- The vendor descriptions ----

const std::string robots_dir = QUORVANE_ROBOTS_DIR "/xacro";

// Packages of a repository folder: a folder holding package.xml is the package its <name>
// says; any other folder is a package of its own name.
std::map<std::string, std::string> packages_in(const std::string& repository) {
    // Kept apart so manifest names win. insert at the end adds a folder's name only when no
    // manifest declared that name, and emplace keeps the first folder seen when a name repeats.
    // The repository folder itself is not visited, only the folders under it.
    std::map<std::string, std::string> by_manifest, by_folder;
    for (const auto& entry : fs::recursive_directory_iterator(repository)) {
        if (!entry.is_directory()) continue;
        const fs::path manifest = entry.path() / "package.xml";
        tinyxml2::XMLDocument doc;
        // A folder counts as a package only when package.xml parses and has a root with a <name>
        // child holding text; otherwise it is listed under its own folder name.
        if (fs::exists(manifest) && doc.LoadFile(manifest.c_str()) == tinyxml2::XML_SUCCESS && doc.RootElement() &&
            doc.RootElement()->FirstChildElement("name") && doc.RootElement()->FirstChildElement("name")->GetText())
            by_manifest.emplace(doc.RootElement()->FirstChildElement("name")->GetText(), entry.path().string());
        else
            by_folder.emplace(entry.path().filename().string(), entry.path().string());
    }
    for (const auto& f : by_folder) by_manifest.insert(f);
    return by_manifest;
}

// One part of a robot a URDF reader sees: a name and its text or numbers.
struct field {
    // A path such as visual0/geometry/box@size, or a bare element path for the element itself.
    std::string name;
    std::string text;
    std::vector<double> numbers;
    // Set only when every word of the text parsed as a number and there was at least one.
    bool numeric = false;
};

// Every whitespace-separated word must parse wholly as a double: "0 0 1.5" gives three numbers,
// while "1.5m" returns false. Empty text returns true with no numbers, which add_attributes then
// treats as not numeric.
bool numbers_of(const std::string& text, std::vector<double>& out) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') return false;
        out.push_back(v);
    }
    return true;
}

void add_attributes(const tinyxml2::XMLElement* e, const std::string& path, std::vector<field>& fields) {
    // A missing element adds nothing, so a part with no origin has fewer fields, and the count
    // check in expect_same_robot notices.
    if (e == nullptr) return;
    // The element itself is one field, so an element with no attributes still counts.
    fields.push_back(field{path, "", {}, false});
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        // Each attribute's field is named path@attribute; its text is kept for the comparison
        // whenever the numbers are not used.
        field f{path + "@" + a->Name(), a->Value(), {}, false};
        f.numeric = numbers_of(a->Value(), f.numbers) && !f.numbers.empty();
        fields.push_back(f);
    }
}

void add_shape(const tinyxml2::XMLElement* e, const std::string& path, std::vector<field>& fields) {
    // Only the first origin and the first geometry are read, but every shape element under that
    // geometry.
    add_attributes(e->FirstChildElement("origin"), path + "/origin", fields);
    if (const tinyxml2::XMLElement* g = e->FirstChildElement("geometry"))
        for (const tinyxml2::XMLElement* shape = g->FirstChildElement(); shape; shape = shape->NextSiblingElement())
            add_attributes(shape, path + "/geometry/" + shape->Name(), fields);
}

// Links and joints by name, as a URDF reader takes them; transmissions, gazebo and
// ros2_control elements, inertials and materials aside.
std::map<std::string, std::vector<field>> robot_of(const std::string& urdf) {
    std::map<std::string, std::vector<field>> parts;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(urdf.c_str(), urdf.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return parts;
    // Only direct children of the root are read, keyed as "link name" or "joint name"; elements
    // without a name are skipped.
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string kind = e->Name();
        const char* name = e->Attribute("name");
        if (name == nullptr || (kind != "link" && kind != "joint")) continue;
        std::vector<field>& fields = parts[kind + " " + name];
        if (kind == "link") {
            // One counter runs over visuals, then collisions: two visuals and one collision become
            // visual0, visual1 and collision2. Reordering shapes therefore changes their names.
            int i = 0;
            for (const char* part : {"visual", "collision"})
                for (const tinyxml2::XMLElement* v = e->FirstChildElement(part); v; v = v->NextSiblingElement(part))
                    add_shape(v, std::string(part) + std::to_string(i++), fields);
            continue;
        }
        // A missing type becomes empty text, so a joint without a type still matches one that also
        // lacks it.
        fields.push_back(field{"type", e->Attribute("type") ? e->Attribute("type") : "", {}, false});
        // Only the first of each child element is taken.
        for (const char* part : {"parent", "child", "origin", "axis", "limit", "mimic"})
            add_attributes(e->FirstChildElement(part), part, fields);
    }
    return parts;
}

// Relative tolerance 1e-9 plus an absolute 1e-12 for values near zero: 1.0 and 1.0000000005 match,
// as do 0 and 1e-13.
bool same_number(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12; }

void expect_same_robot(const std::string& got, const std::string& expected) {
    const auto mine = robot_of(got);
    const auto theirs = robot_of(expected);
    // An empty reference means its file was missing or did not parse; stopping here keeps the
    // comparison from passing with nothing compared.
    ASSERT_FALSE(theirs.empty());
    // The reference drives the check: each of its parts must exist here with the same number of
    // fields, and each field is matched by name.
    for (const auto& part : theirs) {
        auto it = mine.find(part.first);
        if (it == mine.end()) {
            ADD_FAILURE() << part.first << " missing";
            continue;
        }
        std::map<std::string, const field*> by_name;
        for (const field& f : it->second) by_name[f.name] = &f;
        EXPECT_EQ(it->second.size(), part.second.size()) << part.first;
        for (const field& f : part.second) {
            auto m = by_name.find(f.name);
            if (m == by_name.end()) {
                ADD_FAILURE() << part.first << ": " << f.name << " missing";
                continue;
            }
            const field& g = *m->second;
            // Numbers are compared when both sides are numeric with the same count, so "0" and
            // "0.0", or "1e-3" and "0.001", agree. Otherwise the texts must be equal.
            bool same = f.numeric && g.numeric && f.numbers.size() == g.numbers.size();
            for (std::size_t i = 0; same && i < f.numbers.size(); ++i) same = same_number(f.numbers[i], g.numbers[i]);
            if (!same) same = f.text == g.text;
            EXPECT_TRUE(same) << part.first << ": " << f.name << " is '" << g.text << "', the reference's '" << f.text
                              << "'";
        }
    }
    // The reverse direction: a part that the reference lacks fails here.
    for (const auto& part : mine) EXPECT_EQ(theirs.count(part.first), 1u) << part.first << " not in the reference";
}

struct vendor_robot {
    std::string name, repository, xacro;
    std::map<std::string, std::string> args;
};

// Each line is name|repository|xacro file|arguments, the arguments written as words such as
// dof:=6. Empty lines, lines starting with '#' and lines with fewer than four fields are skipped,
// and words without := are ignored.
std::vector<vendor_robot> manifest() {
    std::vector<vendor_robot> robots;
    std::ifstream in(robots_dir + "/manifest");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '|');) cols.push_back(c);
        if (cols.size() < 4) continue;
        vendor_robot r{cols[0], cols[1], cols[2], {}};
        std::istringstream words(cols[3]);
        for (std::string w; words >> w;) {
            const std::size_t assign = w.find(":=");
            if (assign != std::string::npos) r.args[w.substr(0, assign)] = w.substr(assign + 2);
        }
        robots.push_back(r);
    }
    return robots;
}

TEST(xacro_vendor, descriptions_expand_to_the_reference_robots) {
    // Without the manifest the vendor test is skipped, not failed.
    if (!fs::exists(robots_dir + "/manifest")) GTEST_SKIP() << "no vendor descriptions at " << robots_dir;
    const std::vector<vendor_robot> robots = manifest();
    EXPECT_EQ(robots.size(), 4u);
    for (const vendor_robot& r : robots) {
        SCOPED_TRACE(r.name);
        const std::string repository = robots_dir + "/" + r.name + "/" + r.repository;
        const std::map<std::string, std::string> packages = packages_in(repository);
        xacro::expansion_options options;
        options.args = r.args;
        // packages is captured by reference; it lives for the whole iteration, past the
        // expand_file call that uses the lambda.
        options.find_package = [&packages](const std::string& package, std::string& folder, std::string& why) {
            auto it = packages.find(package);
            if (it == packages.end()) {
                why = "no such package";
                return false;
            }
            folder = it->second;
            return true;
        };
        // No environment variable is ever found, so the result does not depend on the machine's
        // environment.
        options.environment = [](const std::string&, std::string&) { return false; };
        const auto start = std::chrono::steady_clock::now();
        const xacro::expansion e = xacro::expand_file(repository + "/" + r.xacro, options);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The time is printed for information and never asserted.
        std::cout << "[ xacro    ] " << r.name << " expanded in " << ms << " ms (" << e.files_read.size()
                  << " files read)\n";
        ASSERT_TRUE(e.done) << e.why;
        std::ifstream in(robots_dir + "/expanded/" + r.name + ".urdf");
        std::stringstream reference;
        reference << in.rdbuf();
        expect_same_robot(e.text, reference.str());
        // Fails only when arguments were given but the expansion listed no declared arguments.
        EXPECT_FALSE(e.args.empty() && !r.args.empty());
    }
}

}  // namespace
