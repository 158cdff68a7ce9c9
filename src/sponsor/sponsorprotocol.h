#pragma once

#include <QByteArray>
#include <QUrl>

namespace vantoro::sponsor::sponsorprotocol {

/// The program and its sponsor window process (`vantoro-sponsor`) talk in
/// lines of ASCII words ended by "\n", over the helper's standard input and
/// output. Each side first sends the greeting "vantoro-sponsor <version>";
/// a side that reads any other first line treats the other as broken.
///
/// Program to helper:
///   open <close ms> <page shown before: 0|1> <page address>   (once, after the greeting)
///   raise                                                      (show the window again)
///   close                                                      (close the window and end)
/// Helper to program:
///   loaded      a page has loaded
///   clicked     the user clicked the window, or into a loaded page
///   closed      the window has closed (the process ends next)
///
/// The page address is sent percent-encoded, so it holds no blanks.
constexpr int Version = 1;

enum class Kind { Invalid, Greeting, Open, Raise, Close, Loaded, Clicked, Closed };

struct Message {
    Kind kind = Kind::Invalid;
    int version = 0;           ///< Greeting
    int closeMilliseconds = 0; ///< Open: the window closes by itself this long after opening unless clicked
    bool pageShownBefore = false; ///< Open: a page has loaded in an earlier window of this run
    QUrl page;                    ///< Open
};

/// The greeting line of this version.
QByteArray greeting();
QByteArray open(int closeMilliseconds, bool pageShownBefore, const QUrl &page);
/// A message without arguments ("raise", "close", "loaded", "clicked", "closed").
QByteArray line(Kind kind);

/// Reads one line (with or without its "\n"). Anything malformed, unknown,
/// or an open whose address is not an absolute http, https or file address,
/// is Invalid.
Message parse(const QByteArray &line);

/// The longest line either side accepts; a longer one is treated as garbage.
constexpr int MaxLineLength = 8192;

} // namespace vantoro::sponsor::sponsorprotocol
