#include "screen_watch.h"

#include <glib.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/window.h"
#include "forms/qt_access_p.h"

namespace halmoret::window {

namespace {

constexpr std::size_t MaxExamples = 10;

xcb_connection_t* qtConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

std::string hexColour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
  return text;
}

// 0x00BBGGRR as the 0x00RRGGBB of a 24-bit X pixel.
std::uint32_t asPixel(core::Colour c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

bool ScreenWatch::possible(std::string& why) {
  if (!qtConnection()) {
    why = "Qt runs on " + QGuiApplication::platformName().toStdString() + ", not on an X server";
    return false;
  }
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher || !QByteArray(dispatcher->metaObject()->className()).contains("Glib")) {
    why = "Qt's event dispatcher is not its GLib one, whose idle moments the watch needs";
    return false;
  }
  return true;
}

ScreenWatch::ScreenWatch(FrmHalmoret& window) : window_(window) {
  connection_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                        [this] { atIdle(); });
}

ScreenWatch::~ScreenWatch() { disconnect(connection_); }

void ScreenWatch::atIdle() {
  // Something is ready (a posted event, a due timer, an X event): the loop
  // goes on at once, this is not a moment the screen must be right.
  if (g_main_context_pending(nullptr)) return;
  if (window_.closed()) return;
  const QWidget* widget = forms::widgetOf(window_.form());
  // Hidden, or mapped and not exposed yet: the window shows nothing to compare.
  if (!widget || !widget->isVisible() || !widget->windowHandle() || !widget->windowHandle()->isExposed()) return;
  compare();
}

void ScreenWatch::compare() {
  xcb_connection_t* c = qtConnection();
  const forms::Form& form = window_.form();
  const QWidget* widget = forms::widgetOf(form);
  // On Qt's own connection: the server answers after everything Qt drew.
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(widget->winId()), 0, 0,
                    static_cast<std::uint16_t>(widget->width()), static_cast<std::uint16_t>(widget->height()),
                    ~0u),
      nullptr);
  if (!image) return;  // the window went away meanwhile
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
  const int width = widget->width();
  ++comparisons_;

  std::vector<QRect> buttons;
  std::vector<std::pair<const QWidget*, core::Colour>> frames;
  for (core::Control* control : window_.controls()) {
    const QWidget* w = forms::widgetOf(form, control->name());
    if (!w || !w->isVisible()) continue;
    if (core::Frame* frame = control->asFrame())
      frames.emplace_back(w, frame->backColor());
    else if (control->asButton())
      buttons.push_back(w->geometry());
  }
  // A window mapped again shows nothing until Qt has the server's Expose,
  // which may still be on its way while Qt rests: a frame is wrong when two
  // comparisons in a row find it showing the same wrong colour.
  std::map<const QWidget*, std::pair<std::uint32_t, std::uint32_t>> suspects;
  for (const auto& [frame, colour] : frames) {
    const QRect area = frame->geometry().intersected(widget->rect());
    const std::uint32_t wanted = asPixel(colour);
    bool wrong = false;
    for (int y = area.top(); y <= area.bottom() && !wrong; ++y)
      for (int x = area.left(); x <= area.right() && !wrong; ++x) {
        const QPoint p(x, y);
        if (std::any_of(buttons.begin(), buttons.end(), [&](const QRect& b) { return b.contains(p); })) continue;
        const std::uint32_t shown = pixels[y * width + x] & 0xFFFFFFu;
        if (shown == wanted) continue;
        wrong = true;
        suspects[frame] = {shown, wanted};
        const auto before = suspects_.find(frame);
        if (before == suspects_.end() || before->second != suspects[frame]) continue;
        ++mismatches_;
        if (examples_.size() < MaxExamples)
          examples_.push_back(context_ + ": " + frame->objectName().toStdString() + " shows " + hexColour(shown) +
                              " at (" + std::to_string(x) + ", " + std::to_string(y) + "), its BackColor is " +
                              hexColour(wanted));
      }
  }
  suspects_ = std::move(suspects);
  std::free(image);
}

}  // namespace halmoret::window
