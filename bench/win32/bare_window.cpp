// The anchor of the Windows start-up benchmark: a bare Win32 program that
// makes the editor's window by hand, with the same child controls (the themed
// version 6 controls, through the same manifest) at the same places, the
// same four fonts, icon and menu, and nothing else: no class library, no file
// code. bench/win32_start_bench.py starts it and varnick.exe
// in turns and times each until its window is on the screen.
#include <windows.h>
#include <commctrl.h>

namespace {

// Builds one window by hand in a straight run: common controls, window class, menu, frame, fonts,
// then sixteen child controls from a table, and last the message loop. Each step needs the ones
// before it, since a control can be created only once its class is registered and its parent
// exists. This procedure handles only the end of the window and the colours of its controls; every
// other message takes the system's default path. Closing the window destroys it, which posts the
// quit message that ends the loop in wWinMain.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  // Labels and buttons ask their parent for colours before they draw. The text background is set
  // to the same face colour as the returned brush, so that no differently coloured box shows
  // behind the words. A system colour brush belongs to the system and must not be deleted.
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HFONT MakeFont(int height, bool bold) {
  LOGFONTW font{};
  // Callers pass a negative height, which asks for the height of the characters themselves; a
  // positive one would include the internal leading and give smaller letters.
  font.lfHeight = height;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(font.lfFaceName, L"MS Sans Serif");
  return CreateFontIndirectW(&font);
}

struct Child {
  const wchar_t* windowClass;
  const wchar_t* text;
  DWORD style;
  int left, top, width, height;
  bool inGroup;  // placed in the group box's area, as the editor's are
  int font;      // 0: the window's; 1: bold; 2: large bold; 3: large
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // Registers the trackbar's window class, without which the TRACKBAR_CLASSW row below would yield
  // no control.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  // A null instance takes the cursor from the system's own set, while the icon on the next line
  // comes from this program's resources.
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hIcon = LoadIconW(instance, L"MAINICON");
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"BareWindow";
  RegisterClassExW(&windowClass);

  HMENU menu = CreateMenu();
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, 1, L"&About...");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer{0, 0, 523, 200};
  // Grows the wanted client area of 523 x 200 outward by the borders, the caption and one menu
  // line (the TRUE). Left and top turn negative, so the outer size must be taken as a difference:
  // with borders of 3, left is -3, right is 526 and the width is 529.
  AdjustWindowRectEx(&outer, style, TRUE, 0);
  HWND window = CreateWindowExW(0, L"BareWindow", L"Bare Window", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                outer.right - outer.left, outer.bottom - outer.top, nullptr, menu, instance, nullptr);

  // The order is fixed by Child::font, which indexes this array.
  const HFONT fonts[] = {MakeFont(-11, false), MakeFont(-11, true), MakeFont(-13, true), MakeFont(-13, false)};
  const DWORD child = WS_CHILD | WS_VISIBLE;
  // Rows are created in this order, which is also the order the Tab key follows among those with
  // WS_TABSTOP. The trackbar spells out its style without WS_VISIBLE, so it starts hidden.
  const Child children[] = {
      {L"BUTTON", L"No GXE File Loaded.", child | BS_GROUPBOX, 16, 8, 489, 137, false, 0},
      {L"EDIT", L"", child | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 72, 24, 57, 21, true, 0},
      {L"EDIT", L"", child | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 72, 56, 393, 21, true, 0},
      {L"EDIT", L"", child | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 264, 24, 201, 21, true, 0},
      {L"STATIC", L"ID:", child, 16, 24, 16, 16, true, 3},
      {L"STATIC", L"Title:", child, 16, 56, 29, 16, true, 3},
      {L"STATIC", L"Company Name:", child, 144, 24, 101, 16, true, 3},
      {L"STATIC", L" Icon:", child, 16, 96, 31, 16, true, 3},
      {L"STATIC", L"", child | SS_BLACKFRAME, 72, 88, 32, 32, true, 0},
      {TRACKBAR_CLASSW, L"", WS_CHILD | WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTTOM, 120, 88, 161, 33, true, 0},
      {L"BUTTON", L"Animate Icon", child | WS_TABSTOP | BS_AUTOCHECKBOX, 368, 96, 97, 17, true, 3},
      {L"BUTTON", L"&Load", child | WS_TABSTOP | BS_PUSHBUTTON, 16, 160, 49, 25, false, 1},
      {L"BUTTON", L"&Save", child | WS_TABSTOP | BS_PUSHBUTTON, 80, 160, 49, 25, false, 1},
      {L"BUTTON", L"Save &As", child | WS_TABSTOP | BS_PUSHBUTTON, 144, 160, 57, 25, false, 1},
      {L"BUTTON", L"Save &BMP", child | WS_TABSTOP | BS_PUSHBUTTON, 216, 160, 73, 25, false, 1},
      {L"BUTTON", L"&Exit", child | WS_TABSTOP | BS_PUSHBUTTON, 304, 160, 57, 25, false, 2},
  };
  for (const Child& c : children) {
    // Grouped controls are still children of the window, so their places are shifted by the group
    // box's own corner, 16 and 8: the first edit field, at 72, 24 in the table, lands at 88, 32.
    const int left = c.left + (c.inGroup ? 16 : 0), top = c.top + (c.inGroup ? 8 : 0);
    HWND control = CreateWindowExW(0, c.windowClass, c.text, c.style, left, top, c.width, c.height, window, nullptr,
                                   instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[c.font]), FALSE);
  }
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[0]), FALSE);

  ShowWindow(window, show);
  // Paints at once instead of waiting until the message queue is otherwise empty.
  UpdateWindow(window);
  MSG message;
  // GetMessageW gives 0 for the quit message and -1 for an error, so the test against 0 ends the
  // loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Gives the plain window a dialog's keyboard handling, such as Tab between controls. A message
    // handled here has already been dispatched, so passing it on would process it twice.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
