#pragma once

namespace vantoro::sponsor {

/// Gets the process ready for the sponsor window's web view. Call it at the
/// start of main, before the QApplication is created.
///
/// Chromium refuses to start its sandbox as root, so the sandbox is switched
/// off then (and only then); it also makes the OpenGL contexts shareable, as
/// the web view requires.
void prepareWebEngine();

} // namespace vantoro::sponsor
