// The S-meters: the table of S units and CAT values, the level chosen, the
// needle and bar drawn, the peak hold, and levels that are not numbers.
#include "window_fixture.h"

#include "mainwindow/smeter_display.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

TEST(SMeterReading, LevelsToValuesAndNeedleAngles)
{
    const struct {
        double dbm;
        int value;
        double angle;
    } cases[] = {
        {-140.0, 0, 235.0}, {-127.0, 0, 235.0},  {-124.0, 3, 233.5}, {-73.0, 54, 180.0},
        {-64.0, 63, 171.9}, {-63.0, 64, 171.0},  {-62.0, 61, 170.0}, {-13.0, 94, 127.0},
        {-12.9, 114, 127.0}, {10.0, 114, 127.0},
    };
    for (const auto &c : cases) {
        const SMeterReading r = smeter_reading(c.dbm);
        EXPECT_EQ(r.value, c.value) << c.dbm << " dBm";
        EXPECT_NEAR(r.angle, c.angle, 1e-9) << c.dbm << " dBm";
    }
    for (const SMeterPoint &p : smeter_table) {
        EXPECT_DOUBLE_EQ(smeter_reading(p.dbm).angle, p.needle_deg) << p.dbm;
        EXPECT_DOUBLE_EQ(p.dbuv, p.dbm + 107.0);
    }
}

TEST(SMeterReading, LevelFollowsTheModeWhileTheDeviceIsOpen)
{
    const PeakInfo peak{10, 7.1e6, -60.0, -80.0};
    EXPECT_DOUBLE_EQ(smeter_level(true, 1, peak), -60.0);
    EXPECT_DOUBLE_EQ(smeter_level(true, 0, peak), -80.0);
    EXPECT_DOUBLE_EQ(smeter_level(false, 1, peak), -127.0);
}

TEST(SMeterReading, NeedleAndBarGeometry)
{
    EXPECT_EQ(smeter_needle_pivot(300, 150), QPointF(150, 187));
    const QPointF up = smeter_needle_tip(180.0, 300, 150);
    EXPECT_NEAR(up.x(), 150.0, 1e-9);
    EXPECT_NEAR(up.y(), 150.0 - 0.9 * 180, 1e-9);
    EXPECT_LT(smeter_needle_tip(235.0, 300, 150).x(), 150.0);  // S0 leans left
    EXPECT_GT(smeter_needle_tip(127.0, 300, 150).x(), 150.0);
    EXPECT_EQ(smeter_bar_x(-127.0, 585), 0);
    EXPECT_EQ(smeter_bar_x(-73.0, 585), 329);  // nine sixteenths
    EXPECT_EQ(smeter_bar_x(1e300, 585), 4 * 585);
}

class SMeterDisplayTest : public ::testing::Test {
protected:
    SMeterDisplayTest()
    {
        ensure_application();
        meter1 = new QLabel;
        meter2 = new QLabel;
        meter1->resize(300, 150);
        meter2->resize(585, 41);
        meters = new SMeterDisplay(meter1, meter2);
    }
    ~SMeterDisplayTest() override
    {
        delete meters;
        delete meter1;
        delete meter2;
    }

    void load()
    {
        ASSERT_TRUE(meters->LoadSMeter1(ORVEX_SOURCE_DIR "/icons/smeter.png"));
        meters->LoadSMeter2();
    }

    QRgb bar_pixel(int x) const { return meters->barCanvas().toImage().pixel(x, 41 / 2); }

    QLabel *meter1;
    QLabel *meter2;
    SMeterDisplay *meters;
};

TEST_F(SMeterDisplayTest, MissingPictureLeavesBothMetersAndTheCatReportAlone)
{
    EXPECT_FALSE(meters->LoadSMeter1("/nonexistent/smeter.png"));
    meters->LoadSMeter2();
    EXPECT_EQ(meters->UpdateSMeter(smeter_level(true, 1, PeakInfo{0, 0, -60, -60})), std::nullopt);
    EXPECT_TRUE(meters->barCanvas().isNull());
}

TEST_F(SMeterDisplayTest, NeedlePointsUpAtS9)
{
    load();
    EXPECT_EQ(meters->UpdateSMeter(smeter_level(true, 1, PeakInfo{0, 0, -73.0, -90.0})), 54);
    const QImage face = meters->needleCanvas().toImage();
    const QColor mid = face.pixelColor(150, 60);
    EXPECT_GT(mid.red(), 180);
    EXPECT_LT(mid.green(), 90);
}

// A reading that is not a number or infinite shows as the lowest reading:
// the needle, the bar and the CAT value as for S0, never full scale.
TEST_F(SMeterDisplayTest, NonFiniteLevelShowsTheLowestReading)
{
    load();
    QLabel s0_meter1, s0_meter2;
    s0_meter1.resize(meter1->size());
    s0_meter2.resize(meter2->size());
    SMeterDisplay s0(&s0_meter1, &s0_meter2);
    ASSERT_TRUE(s0.LoadSMeter1(ORVEX_SOURCE_DIR "/icons/smeter.png"));
    s0.LoadSMeter2();
    for (double level : {NAN, INFINITY, -INFINITY}) {
        ASSERT_EQ(meters->UpdateSMeter(-73.0), 54);
        ASSERT_EQ(s0.UpdateSMeter(-73.0), 54);
        EXPECT_EQ(meters->UpdateSMeter(level), 0) << level;
        EXPECT_EQ(s0.UpdateSMeter(-127.0), 0);
        EXPECT_TRUE(meters->needleCanvas().toImage() == s0.needleCanvas().toImage()) << level;
        EXPECT_TRUE(meters->barCanvas().toImage() == s0.barCanvas().toImage()) << level;
        EXPECT_DOUBLE_EQ(meters->hold().hold, s0.hold().hold) << level;
    }
    // The reading taken from the panadapter's pass band, as the CAT server gets it.
    for (double level : {NAN, INFINITY, -INFINITY})
        for (int mode : {0, 1}) {
            EXPECT_DOUBLE_EQ(smeter_level(true, mode, PeakInfo{0, 7e6, level, level}), -127.0) << level;
            EXPECT_DOUBLE_EQ(smeter_level(true, mode, PeakInfo{0, 7e6, -60.0, -80.0}), mode == 1 ? -60.0 : -80.0);
        }
}

TEST_F(SMeterDisplayTest, HoldMarkerFromTheFifthUpdateShowsThePreviousPeriodsHighest)
{
    load();
    const QRgb blue = qRgb(0, 0, 255);
    const double levels[] = {-100, -61, -90, -95, -110};  // highest -61
    for (int i = 0; i < 4; i++) {
        meters->UpdateSMeter2(levels[i]);
        EXPECT_FALSE(meters->hold().valid) << "update " << i + 1;
    }
    meters->UpdateSMeter2(levels[4]);
    ASSERT_TRUE(meters->hold().valid);
    EXPECT_DOUBLE_EQ(meters->hold().hold, -61.0);
    EXPECT_EQ(bar_pixel(smeter_bar_x(-61.0, 585)), blue);
    // The next period's highest replaces it only when that period ends.
    for (double level : {-120.0, -121.0, -119.0, -118.0}) {
        meters->UpdateSMeter2(level);
        EXPECT_EQ(bar_pixel(smeter_bar_x(-61.0, 585)), blue);
    }
    meters->UpdateSMeter2(-125.0);
    EXPECT_DOUBLE_EQ(meters->hold().hold, -118.0);
}

// The needle as the painter stroked its closed two-point outline over the
// face: the drawing the meter's own needle stands in for.
QImage painted_needle(const QPixmap &face, double angle)
{
    const int w = face.width(), h = face.height();
    QImage image = face.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.setBrush(Qt::red);
    const QPointF needle[2] = {smeter_needle_pivot(w, h), smeter_needle_tip(angle, w, h)};
    painter.drawPolygon(needle, 2);
    return image;
}

// The largest difference of any channel between two pictures, and how many
// pixels differ at all.
struct PictureDifference {
    int largest = 0;
    int pixels = 0;
};

PictureDifference difference(const QImage &a, const QImage &b)
{
    PictureDifference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); row++)
        for (int col = 0; col < x.width(); col++) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int channel = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.largest = std::max(d.largest, channel);
            d.pixels += channel > 0;
        }
    return d;
}

// Every needle the meter draws, from S0 to past S9+60 and in the middle of
// a frame's run of readings, looks as the painter drew it on a fresh face:
// within a few levels on its anti-aliased edges (a needle moved by a pixel
// differs by well over a hundred), and with nothing left of the needles
// drawn before it.
TEST_F(SMeterDisplayTest, NeedleLooksAsThePainterDrewItAndLeavesNothingBehind)
{
    load();
    const QPixmap face = meters->needleCanvas();
    const double levels[] = {-127.0, -110.5, -97.3, -85.0, -73.0, -66.6, -43.2, -23.0, -13.0, -73.4, -127.0};
    for (double level : levels) {
        meters->UpdateSMeter(level);
        const QImage expected = painted_needle(face, smeter_reading(level).angle);
        const PictureDifference d = difference(meters->needleCanvas().toImage(), expected);
        EXPECT_LE(d.largest, 16) << level << " dBm";
        EXPECT_LT(d.pixels, 400) << level << " dBm";
    }
    // Moved by a fraction of a degree the needle is another picture.
    const PictureDifference moved =
        difference(painted_needle(face, 180.0), painted_needle(face, 180.0 - 0.7));
    EXPECT_GT(moved.largest, 100);
}

TEST_F(SMeterDisplayTest, ClosedDeviceShowsS0)
{
    load();
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(meters->UpdateSMeter(smeter_level(false, 1, PeakInfo{5, 7e6, -20.0, -30.0})), 0);
    EXPECT_EQ(smeter_bar_x(-127.0, 585), 0);
    EXPECT_NE(bar_pixel(3), qRgb(255, 255, 255));  // no bar drawn
    meters->UpdateSMeter(smeter_level(true, 0, PeakInfo{5, 7e6, -20.0, -60.0}));
    save_screenshot(meter1, "smeter1");
    save_screenshot(meter2, "smeter2");
    EXPECT_EQ(bar_pixel(3), qRgb(255, 255, 255));
}

}  // namespace
