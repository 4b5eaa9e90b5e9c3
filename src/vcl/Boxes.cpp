/*
 * Shows a message box through the hook if one is set, otherwise through the current widget set,
 * turning flags into an icon and buttons and the answer into an ID.
 */
#include "vcl/Boxes.h"

#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

// The local static is built on first use and shared by all callers.
UiHooks& Hooks() {
  static UiHooks hooks;
  return hooks;
}

int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
  if (Hooks().messageBox) return Hooks().messageBox(text, caption, flags);

  peers::BoxIcon icon = peers::BoxIcon::None;
  switch (flags & 0xF0u) {
    case MB_ICONERROR: icon = peers::BoxIcon::Error; break;
    case MB_ICONQUESTION: icon = peers::BoxIcon::Question; break;
    case MB_ICONWARNING: icon = peers::BoxIcon::Warning; break;
    case MB_ICONINFORMATION: icon = peers::BoxIcon::Information; break;
    default: break;
  }
  const bool yesNo = (flags & 0x0Fu) == MB_YESNO;
  const peers::BoxAnswer answer =
      peers::WidgetSet::Current().RunMessageBox(text::DisplayText(text), text::DisplayText(caption), icon, yesNo);
  // Without Yes and No buttons, closing the box also counts as OK.
  if (!yesNo) return IDOK;
  switch (answer) {
    case peers::BoxAnswer::No: return IDNO;
    // Closing the question without a choice goes on as Yes would.
    case peers::BoxAnswer::ClosedByWindow:
    case peers::BoxAnswer::Yes:
    case peers::BoxAnswer::Ok: return IDYES;
  }
  return IDYES;
}

}  // namespace vcl
