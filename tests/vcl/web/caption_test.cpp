// The page shows a caption's access key as the class library reads it
// (text::StripAccessKey and text::AccessKey): the letter after the first
// single '&' underlined, "&&" as "&", and a lone '&' at the end dropped.
#include <emscripten/val.h>

#include <string>

#include "driver.h"
#include "web/web_elements.h"

namespace {

using namespace vcl;

struct CaptionCase {
  const char* caption;
  const char* shown;       // the text on the page
  const char* underlined;  // "" for none
};

class WebCaptions : public vcl_rules::RuleTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(WebCaptions, ShowTheAccessKeyAsTheClassLibraryReadsIt) {
  const CaptionCase& c = GetParam();
  auto form = vcl_rules::MakeForm();
  auto* button = vcl_rules::Place<TButton>(*form);
  button->SetCaption(c.caption);
  const emscripten::val element = web_testing::ElementOf(*button);
  EXPECT_EQ(element["textContent"].as<std::string>(), c.shown);
  const emscripten::val underlined = element.call<emscripten::val>("querySelector", std::string("u"));
  EXPECT_EQ(underlined.isNull() ? std::string() : underlined["textContent"].as<std::string>(), c.underlined);
}

INSTANTIATE_TEST_SUITE_P(Captions, WebCaptions,
                         ::testing::Values(CaptionCase{"Save&", "Save", ""}, CaptionCase{"Save &As&", "Save As", "A"},
                                           CaptionCase{"Fish && &Chips", "Fish & Chips", "C"},
                                           CaptionCase{"&&", "&", ""}, CaptionCase{"&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9"}));

}  // namespace
