// The frame provider and the render item drawn by the real scene graph
// (Mesa's software OpenGL under Xvfb), read back by grabbing the window.
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "GuiTestEnvironment.h"
#include "MeetingInside/MeetingRoom/Video/I420Layout.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderItem.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderItemData.h"
#include "MeetingInside/MeetingRoom/Video/VideoRenderNode.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

struct Yuv {
    int y, u, v;
};

// The conversion the shader applies, in 0..255.
QColor Expected(Yuv c) {
    // Chroma is centred by taking off 0.5, but 128 / 255 lies slightly above that, so 128 is not
    // quite neutral: {50, 128, 128} gives 51, 49, 51 and not an even grey.
    const double y = c.y / 255.0, u = c.u / 255.0 - 0.5, v = c.v / 255.0 - 0.5;
    // Clamped before scaling, since strong chroma can push a channel below 0 or above 1. Rounded
    // rather than cut off, so the reference adds no bias of its own.
    auto clamp = [](double x) { return static_cast<int>(std::lround(std::min(1.0, std::max(0.0, x)) * 255)); };
    return QColor(clamp(y + 1.4075 * v), clamp(y - 0.3455 * u - 0.7169 * v), clamp(y + 1.779 * u));
}

bool Near(QColor got, QColor want, int tolerance) {
    // Each channel has to be within the tolerance on its own, which leaves room for rounding in
    // the shader and the frame buffer but not for a swapped channel.
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
           std::abs(got.blue() - want.blue()) <= tolerance;
}

std::string Describe(QColor c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// A window whose one render item covers it at the frame's own size.
class RenderWindow {
public:
    RenderWindow(int w, int h) {
        // Without a frame there is no decoration around the content, and the size asked for below
        // can match the frame pixel for pixel.
        window.setFlags(Qt::FramelessWindowHint);
        window.resize(w, h);
        // The content item is the parent, which places the item in the window's scene. This class
        // does not delete it.
        item = new VideoRenderItem(window.contentItem());
        item->setSize(QSizeF(w, h));
        item->setFrameProvider(&provider);
        window.show();
        // The tests grab the window straight after construction, so it has to be on screen first.
        // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void Show(int w, int h, const QByteArray& frame) {
        // The size goes first: the provider judges a frame by the resolution it holds when the
        // bytes arrive, and at width 0 it stores them without asking for a refresh.
        provider.setRes(static_cast<uint>(w), static_cast<uint>(h));
        provider.setFrameData(frame);
    }
    // grabWindow() renders the scene and reads it back before it returns, so a test sees the
    // effect of its last change without waiting for a repaint.
    QImage Grab() { return window.grabWindow(); }

    QQuickWindow window;
    VideoFrameProvider provider;
    VideoRenderItem* item;
};

// Builds a packed I420 frame from a function that gives the colour of each pixel: full-size luma
// first, then the two reduced chroma planes at the layout's offsets.
QByteArray Planes(int w, int h, const std::function<Yuv(int x, int y)>& at) {
    const I420Layout l = I420Layout::of(w, h);
    QByteArray f(static_cast<int>(l.frameSize), 0);
    auto* p = reinterpret_cast<unsigned char*>(f.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(at(x, y).y);
    for (int y = 0; y < l.chromaHeight; ++y) {
        for (int x = 0; x < l.chromaWidth; ++x) {
            // One chroma sample stands for a block of 2 x 2 pixels and takes the colour of its top
            // left one. At width 641 the last of the 321 columns is x = 320, which reads pixel
            // 640, the last of the row.
            const Yuv c = at(std::min(2 * x, w - 1), std::min(2 * y, h - 1));
            p[l.uOffset() + static_cast<size_t>(y) * l.chromaWidth + x] = static_cast<unsigned char>(c.u);
            p[l.vOffset() + static_cast<size_t>(y) * l.chromaWidth + x] = static_cast<unsigned char>(c.v);
        }
    }
    return f;
}

TEST(VideoRenderTest, QuadrantsRenderToTheConversionFormula) {
    const int w = 320, h = 240;
    // Through Expected these come out close to red, green, blue and cyan; the first gives 239, 13,
    // 14. A swap of the U and V planes or of two quadrants would therefore be far outside the
    // tolerance.
    const Yuv quadrant[4] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {170, 166, 16}};
    RenderWindow win(w, h);
    // The two comparisons form the index: 0 is top left, 1 top right, 2 bottom left and 3 bottom
    // right, so an upside-down picture fails too.
    win.Show(w, h, Planes(w, h, [&](int x, int y) { return quadrant[(y >= h / 2) * 2 + (x >= w / 2)]; }));
    const QImage img = win.Grab();
    ASSERT_EQ(img.width(), w);
    for (int q = 0; q < 4; ++q) {
        // The centre of the quadrant; for q = 3 this is 240, 180. The samples reach 20 pixels to
        // each side and stay at least 40 from the borders, where filtered chroma may blend two
        // colours.
        const int cx = (q % 2) * w / 2 + w / 4, cy = (q / 2) * h / 2 + h / 4;
        for (int dy = -20; dy <= 20; dy += 10) {
            for (int dx = -20; dx <= 20; dx += 10) {
                const QColor got = img.pixelColor(cx + dx, cy + dy);
                EXPECT_TRUE(Near(got, Expected(quadrant[q]), 4))
                    << "quadrant " << q << " at " << cx + dx << "," << cy + dy << ": " << Describe(got) << " want "
                    << Describe(Expected(quadrant[q]));
            }
        }
    }
}

// Fault: rows of odd widths were uploaded with the default 4-byte unpack
// alignment and truncated chroma sizes, so the picture sheared and the
// upload read past the frame.
class BarsTest : public ::testing::TestWithParam<int> {};

TEST_P(BarsTest, VerticalBarsStayVertical) {
    const int w = GetParam(), h = 48;
    // Bars are 8 pixels wide and start at even positions, so no 2 x 2 chroma block lies across two
    // bars. Pixels 0 to 7 are dark, 8 to 15 bright.
    auto bar = [](int x, int) { return (x / 8) % 2 ? Yuv{200, 70, 128} : Yuv{40, 180, 128}; };
    RenderWindow win(w, h);
    win.Show(w, h, Planes(w, h, bar));
    const QImage img = win.Grab();
    ASSERT_EQ(img.width(), w);
    int bad = 0;
    // Stops at five wrong samples, since a sheared picture would otherwise report nearly every
    // position.
    for (int y = 0; y < h && bad < 5; y += 3) {
        for (int x = 3; x + 8 < w && bad < 5; x += 8) {
            // With x at 3, 11, 19 and so on, the sample is taken at 4, 12, 20, the middle of each
            // bar and as far as possible from its edges. A row shifted by half a bar or more picks
            // up the other colour.
            const QColor got = img.pixelColor(x + 1, y);
            if (!Near(got, Expected(bar(x, y)), 6)) {
                ++bad;
                ADD_FAILURE() << "width " << w << " at " << x + 1 << "," << y << ": " << Describe(got) << " want "
                              << Describe(Expected(bar(x, y)));
            }
        }
    }
}

// The widths leave 0, 1, 2 and 2 bytes over a multiple of four. The chroma rows of 641 and 642 are
// both 321 bytes, so 642 has odd chroma rows under even luma rows.
INSTANTIATE_TEST_SUITE_P(Widths, BarsTest, ::testing::Values(640, 641, 642, 1366));

TEST(VideoRenderTest, PauseHoldsThePictureUntilTheNextFrameAfterIt) {
    const int w = 64, h = 32;
    RenderWindow win(w, h);
    // A single grey for the whole frame, so one pixel is enough to tell which frame is on screen.
    auto flat = [&](int luma) { return Planes(w, h, [luma](int, int) { return Yuv{luma, 128, 128}; }); };
    win.Show(w, h, flat(50));
    EXPECT_TRUE(Near(win.Grab().pixelColor(10, 10), Expected({50, 128, 128}), 4));
    win.item->setPause(true);
    win.Show(w, h, flat(200));
    // Asks for a repaint explicitly, so the old picture has to survive a real redraw while the
    // provider already holds the new frame.
    win.item->update();
    EXPECT_TRUE(Near(win.Grab().pixelColor(10, 10), Expected({50, 128, 128}), 4));
    win.item->setPause(false);
    // The frame is sent again after the pause ends. The test does not rely on the one delivered
    // during the pause appearing by itself.
    win.Show(w, h, flat(200));
    EXPECT_TRUE(Near(win.Grab().pixelColor(10, 10), Expected({200, 128, 128}), 4));
}

TEST(VideoRenderTest, OneUploadPerNewFrameAndNoneForARepaint) {
    const int w = 64, h = 32;
    RenderWindow win(w, h);
    win.Show(w, h, Planes(w, h, [](int, int) { return Yuv{90, 128, 128}; }));
    // Draws the first frame, so its upload is done before counting starts.
    win.Grab();
    // The counter is static and includes uploads from other tests, so only differences from this
    // value mean anything.
    const quint64 start = Shader::uploadCount();
    for (int n = 0; n < 5; ++n) {
        win.Show(w, h, Planes(w, h, [n](int, int) { return Yuv{100 + n, 128, 128}; }));
        // Each frame is drawn before the next one arrives. Otherwise several frames could fall
        // into one render pass and the count would be below five.
        win.Grab();
    }
    EXPECT_EQ(Shader::uploadCount() - start, 5u);
    win.item->setColor(Qt::red);  // schedules a repaint without a new frame
    win.Grab();
    win.Grab();
    EXPECT_EQ(Shader::uploadCount() - start, 5u);
}

TEST(VideoRenderTest, ResizeStretchesThePictureWithoutANewFrame) {
    const int w = 64, h = 32;
    RenderWindow win(128, 64);
    // The item covers only the top left quarter of the window at first, at the frame's own size.
    win.item->setSize(QSizeF(w, h));
    win.Show(w, h, Planes(w, h, [](int x, int) { return x < 32 ? Yuv{40, 128, 128} : Yuv{200, 128, 128}; }));
    const QImage before = win.Grab();
    EXPECT_TRUE(Near(before.pixelColor(50, 10), Expected({200, 128, 128}), 4))
        << before.width() << "x" << before.height() << " " << Describe(before.pixelColor(50, 10));
    const quint64 uploads = Shader::uploadCount();
    // Doubling the item moves the edge between the halves from x = 32 to x = 64. Pixel 50 now
    // shows source column 25, which is dark, and pixel 100 shows column 50, which is bright.
    win.item->setSize(QSizeF(128, 64));
    const QImage img = win.Grab();
    EXPECT_TRUE(Near(img.pixelColor(50, 10), Expected({40, 128, 128}), 4));
    EXPECT_TRUE(Near(img.pixelColor(100, 50), Expected({200, 128, 128}), 4));
    EXPECT_EQ(Shader::uploadCount(), uploads);
}

TEST(VideoFrameProviderTest, GeometryOfEvenAndOddFrames) {
    const struct {
        uint w, h;
        int pitch;
        long size;
        size_t v;
        int chroma_w, chroma_h;
    } cases[] = {{640, 480, 307200, 460800, 384000, 320, 240},
                 // Chroma planes of odd sizes round up: 321 x 241 each.
                 {641, 481, 308321, 308321 + 2 * 321 * 241, 308321 + 321 * 241, 321, 241}};
    for (const auto& c : cases) {
        VideoFrameProvider p;
        p.setRes(c.w, c.h);
        // The pitch here is width times height, the size of the luma plane, not the length of a
        // row: 640 x 480 gives 307200. It is therefore also the offset of the U plane.
        EXPECT_EQ(p.pitch(), c.pitch);
        EXPECT_EQ(p.frameSize(), c.size);
        const I420Layout l = I420Layout::of(c.w, c.h);
        EXPECT_EQ(l.uOffset(), static_cast<size_t>(c.pitch));
        // V follows the whole U plane: 307200 + 320 * 240 = 384000.
        EXPECT_EQ(l.vOffset(), c.v);
        EXPECT_EQ(l.chromaWidth, c.chroma_w);
        EXPECT_EQ(l.chromaHeight, c.chroma_h);
    }
}

TEST(VideoFrameProviderTest, LoadingAndHeadPictureFollowTheFrames) {
    VideoFrameProvider p;
    EXPECT_TRUE(p.loading());
    EXPECT_EQ(p.showMode(), 0);
    // A new provider starts out loading, with the first of its two timers already running.
    EXPECT_TRUE(p.loadingTimer()->isActive());
    EXPECT_EQ(p.loadingTimer()->interval(), 6000);
    EXPECT_FALSE(p.showHeadTimer()->isActive());
    // Attached before the first frame, so that a refresh for the unusable one would be counted.
    QSignalSpy refresh(&p, &VideoFrameProvider::signalRefresh);
    // A frame of zero width is stored and changes nothing else.
    p.setRes(0, 4);
    p.setFrameData(QByteArray(6, 1));
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_EQ(p.frameData().size(), 6);
    EXPECT_TRUE(p.loading());
    // The timers' deadlines, run by hand: 6 s without frames, then 6 s more.
    p.slotCheckLoading();
    EXPECT_TRUE(p.loading());
    // The first deadline only hands over from one timer to the other; loading stays on and the
    // mode changes at the second deadline.
    EXPECT_FALSE(p.loadingTimer()->isActive());
    EXPECT_TRUE(p.showHeadTimer()->isActive());
    p.slotCheckShowHead();
    EXPECT_EQ(p.showMode(), 1);
    EXPECT_FALSE(p.showHeadTimer()->isActive());
    p.setRes(4, 4);
    p.setFrameData(QByteArray(24, 1));
    EXPECT_EQ(refresh.count(), 1);
    // One usable frame undoes both deadlines, and the loading timer runs again to watch for the
    // next gap.
    EXPECT_EQ(p.showMode(), 0);
    EXPECT_FALSE(p.loading());
    EXPECT_TRUE(p.loadingTimer()->isActive());
}

TEST(VideoRenderItemDataTest, KeepsTheFrameItCanUseAndReallocatesOnResize) {
    VideoRenderItemData d;
    int w = 0, h = 0, pitch = 0;
    // Before the first frame there is no buffer, and callers have to expect null.
    EXPECT_EQ(d.getRenderData(w, h, pitch), nullptr);
    d.setRenderData(QByteArray(640 * 480 * 3 / 2, 7), 640, 480, 640 * 480);
    // The caller owns the array it gets and releases it with delete[], hence the array form of
    // unique_ptr.
    std::unique_ptr<unsigned char[]> a(d.getRenderData(w, h, pitch));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(pitch, 307200);
    // Empty, short and mismatched frames keep the previous one.
    d.setRenderData(QByteArray(), 320, 240, 76800);
    d.setRenderData(QByteArray(100, 1), 320, 240, 76800);
    // The length is right here, but a pitch of 5 does not match 320 * 240 = 76800.
    d.setRenderData(QByteArray(320 * 240 * 3 / 2, 1), 320, 240, 5);
    // Read after the three refused frames, so the check below ties the step of one to the accepted
    // frame alone.
    const quint64 serial = d.frameSerial();
    std::unique_ptr<unsigned char[]> b(d.getRenderData(w, h, pitch));
    EXPECT_EQ(w, 640);
    d.setRenderData(QByteArray(320 * 240 * 3 / 2, 9), 320, 240, 76800);
    EXPECT_EQ(d.frameSerial(), serial + 1);
    std::unique_ptr<unsigned char[]> c(d.getRenderData(w, h, pitch));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // The last byte of the 115200: the copy has to include both chroma planes and not stop after
    // the luma.
    EXPECT_EQ(c[115199], 9);
    // Pitch 0 frees the buffer.
    d.setRenderData(QByteArray(4, 1), 0, 0, 0);
    // Zero is not treated as one more bad frame that leaves the old picture in place, but as a
    // reset.
    EXPECT_EQ(d.getRenderData(w, h, pitch), nullptr);
}

TEST(VideoRenderItemTest, RebindingConnectsOnceAndAlwaysNotifies) {
    VideoRenderItem item;
    VideoFrameProvider p;
    QSignalSpy changed(&item, &VideoRenderItem::frameProviderChanged);
    item.setFrameProvider(&p);
    // Binding the provider that is already bound still emits the signal, so the count goes to 2.
    item.setFrameProvider(&p);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item.frameProvider(), &p);
    EXPECT_TRUE(item.stopRender());
    EXPECT_FALSE(item.isVisible());
    // Null is a valid value that unbinds the item, and it is announced like the others.
    item.setFrameProvider(nullptr);
    EXPECT_EQ(changed.count(), 3);
}

}  // namespace
