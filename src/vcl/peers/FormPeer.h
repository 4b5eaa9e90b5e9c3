// The window's peer, and the menu bar's.
#pragma once

#include <string>
#include <vector>

#include "vcl/peers/Peer.h"

namespace vcl::peers {

class FormSink {
 public:
  // The window is about to appear on the screen.
  virtual void AboutToShow() = 0;
  // The window was closed (by the user or by Close) and is hidden now.
  virtual void Closed() = 0;
  // The user dropped a file onto the window (its path).
  virtual void FileDropped(const std::string& path) = 0;

 protected:
  ~FormSink() = default;
};

class MainMenuPeer;

struct WindowFrame {
  bool fixedSize = false;  // the user cannot resize it
  bool systemMenu = true;
  bool minimizeButton = true;
  bool maximizeButton = true;
  bool operator==(const WindowFrame&) const = default;
};

enum class WindowColor { ButtonFace, Window };

// SetBounds of a window moves it; its size follows the client area.
class FormPeer : public virtual ControlPeer {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  // The client area's size; the window is that plus its menu bar.
  virtual void SetClientSize(Size size) = 0;
  virtual void SetFrame(const WindowFrame& frame) = 0;
  virtual void SetColor(WindowColor color) = 0;
  virtual void CentreOnScreen() = 0;
  // Installs the menu's bar above the client area (null: none).
  virtual void SetMenu(MainMenuPeer* menu) = 0;
  // The order in which the Tab key visits the controls.
  virtual void SetTabChain(const std::vector<ControlPeer*>& chain) = 0;
  // Brings a window that is on the screen already to the front, and makes
  // it the active window.
  virtual void Activate(bool raise) = 0;
  // Closes the window as its close button would.
  virtual void Close() = 0;
};

}  // namespace vcl::peers
