// Where the help and document windows go on screen. Every rectangle is in global pixels; a window's
// rectangle is its client area. The window manager's frame is known only after the window is mapped, so
// a fixed allowance stands for it: a title bar above the client area and a border on the other sides.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

namespace oxa::ui {

// The flags of a window that belongs to another one (its transient parent) and must stay above it: the
// help, the PDF viewer, the trend windows and the map. On X11 the window manager keeps a window above
// another only through WM_TRANSIENT_FOR, which Qt writes for tool and dialog windows but not for plain
// ones. A tool window is placed where the program puts it; it asks for every title-bar button, which
// openbox and xfwm4 show (metacity shows only close on tool windows).
inline constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Tool | Qt::CustomizeWindowHint |
                                                     Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Room for the frame around a client area (px): 8 at the sides and the bottom, 40 at the top.
inline constexpr QMargins kFrameAllowance(8, 40, 8, 8);
// The smallest client area a window is shrunk to when it makes room for another (px).
inline constexpr QSize kMinViewerSize(320, 240);

// The primary screen's available area (without panels and task bars), or 1024x768 when there is none.
QRect PrimaryScreenArea();

// The part of `screen` that a client area may take so that its frame stays on `screen`.
QRect ClientArea(const QRect& screen);

// The frame that the allowance predicts around the client rectangle `window`.
QRect PredictedFrame(const QRect& window);

// `window` shrunk to fit if it is larger than the client area of `screen`, then moved the least distance
// that keeps its frame wholly on `screen`.
QRect FitOnScreen(const QRect& window, const QRect& screen);

// `window` fitted on `screen`; if its frame would then cover `keepClear` (may be empty: nothing to keep
// clear), moved to the side of `keepClear` (left, right, above or below) where it keeps the most of its
// area on `screen`, shrunk to fit there but never below kMinViewerSize, as near its own place as that
// side allows.
QRect PlaceClearOf(const QRect& window, const QRect& screen, const QRect& keepClear);

}  // namespace oxa::ui
