// The editor's drawing, read back from the widget rendered on the offscreen platform.
#include "EditorFixture.h"

#include <QApplication>
#include <QLineF>

#include <cmath>

namespace {

// A threshold of 200 per channel rather than 255, so that near-white text pixels count too.
bool isWhite(const QColor& c) {
    return c.red() >= 200 && c.green() >= 200 && c.blue() >= 200;
}

// Exact zero: the black of the pane above the curves and of the side bar.
bool isBlack(const QColor& c) {
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

// Projects p onto ab and clamps t to 0..1, so points past either end are measured to that end; for
// a (0,0), b (10,0), p (15,3): t 1.5 becomes 1, giving the distance to (10,0), about 5.83.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

// White pixels (label text) in a view rectangle (y up), away from the curve's line and its
// point markers, which turn white too when the curve is selected.
int textPixels(const QImage& image, const QRectF& area, const std::vector<QPointF>& line) {
    int count = 0;
    for (int x = int(area.left()); x < int(area.right()); ++x)
        for (int y = int(area.top()); y < int(area.bottom()); ++y) {
            // Samples each pixel at its centre, half a pixel in.
            const QPointF p(x + 0.5, y + 0.5);
            bool nearCurve = false;
            // Masks pixels within 9 of a point, where the marker rings lie, and within 4 of a
            // segment, where the line lies.
            for (std::size_t j = 0; j < line.size(); ++j)
                nearCurve = nearCurve || QLineF(p, line[j]).length() < 9 ||
                            (j + 1 < line.size() && distanceToSegment(p, line[j], line[j + 1]) < 4);
            if (!nearCurve && isWhite(EditorFixture::at(image, p)))
                ++count;
        }
    return count;
}

}  // namespace

// The histogram spans 0 to 600 units and maps one unit to one pixel: x 532 lands at kLeft + 532,
// and opacity 0.5 lands 100 pixels up, so full opacity would be 200.
TEST_F(EditorFixture, TheHandOverGaveTheAxisOfTheVolume) {
    EXPECT_EQ(view.model().histogram().HUmin(), 0);
    EXPECT_EQ(view.model().histogram().HUmax(), 600);
    EXPECT_EQ(viewOf({532, 0.5}), QPointF(kLeft + 532, kBottom + 100));
}

TEST_F(EditorFixture, FillsShadeFromTheChannelColourAndTheBlueLiesOnTop) {
    view.model().unselectPoints();
    const QImage image = picture();
    struct Case {
        const char* what;
        QPointF p;
        int channel;  // 0 red, 1 green, 2 blue
    };
    const Case cases[] = {
        {"under all three curves: blue, painted last", {300, 50}, 2},
        {"above the blue curve, under green and red", {300, 120}, 1},
        {"under the red curve only", {100, 150}, 0},
    };
    // Each fill must show in its own channel above 60, with the other two under 8.
    for (const Case& c : cases) {
        const QColor colour = at(image, c.p);
        const int channels[] = {colour.red(), colour.green(), colour.blue()};
        for (int k = 0; k < 3; ++k)
            if (k == c.channel)
                EXPECT_GT(channels[k], 60) << c.what;
            else
                EXPECT_LT(channels[k], 8) << c.what;
    }
    // The gradient darkens downwards: black at the bottom of each fill.
    EXPECT_GT(at(image, {300, 90}).blue(), at(image, {300, 30}).blue());
    // 1.5 pixels above the bottom the blue fill is nearly black.
    EXPECT_LT(at(image, {300, 1.5}).blue(), 10);
    EXPECT_TRUE(isBlack(at(image, {300, 190}))) << "the black pane above every curve";
}

TEST_F(EditorFixture, ACurveWithoutAChannelColourIsNotFilled) {
    // A black-first curve (the contextual menu's new curve) in front, alone over this place.
    view.model().newCurve();
    view.model().unselectPoints();
    const CurvePoints& added = curve(0);
    ASSERT_EQ(view.model().curves().pointColors()[0].first(), QColor::fromRgbF(0, 0, 0));
    const QImage image = picture();
    // Halfway between the new curve's second and third points, 20 pixels up, where it lies in
    // front of the blue curve alone.
    const QPointF under((added[1].x() + added[2].x()) / 2, 20);
    EXPECT_GT(at(image, under).blue(), 20) << "the blue fill shows through";
}

TEST_F(EditorFixture, ASelectedCurveIsWhiteWithFourLabels) {
    std::vector<QPointF> line;
    for (const QPointF& p : curve(0))
        line.push_back(viewOf(p));
    // A 50 x 28 box starting 8 to the right of each point and 10 above it; x is capped at kWidth -
    // 60.
    const auto labelAreas = [&] {
        std::vector<QRectF> areas;
        for (const QPointF& p : line) {
            const QPointF anchor = p + QPointF(8, 8);
            // The last one is pulled back inside the right edge.
            const double x = std::min(anchor.x(), kWidth - 60.0);
            areas.emplace_back(x, anchor.y() + 2, 50, 28);
        }
        return areas;
    };

    view.model().unselectPoints();
    const QImage plain = picture();
    view.model().selectCurveAtIndex(0);
    const QImage selected = picture();

    const QPointF onLine(kLeft + 400, kBottom + 100 + (400 - 232) * 42.6 / 300);
    EXPECT_TRUE(isWhite(at(selected, onLine))) << "the line";
    EXPECT_EQ(at(plain, onLine).blue(), 255) << "blue when not selected";
    EXPECT_FALSE(isWhite(at(plain, onLine)));
    // The control point comes back in view coordinates, so 4 pixels to its right lies on the
    // square's outline.
    const QPointF control = view.model().controlPointForCurveAtIndex(0);
    EXPECT_TRUE(isWhite(at(selected, control + QPointF(4, 0)))) << "the square's outline";
    EXPECT_FALSE(isWhite(at(plain, control + QPointF(4, 0))));
    // Above each point: the labels, drawn after all markers, darken the rings below them.
    for (const QPointF& p : line) {
        const QPointF ring(p.x(), std::floor(p.y() + 5.25) + 0.5);  // a pixel centre 4.75 to 5.75 above
        EXPECT_TRUE(isWhite(at(selected, ring))) << "the ring of " << p.x();
        EXPECT_FALSE(isWhite(at(plain, ring)));
    }
    // textPixels already masks the white line and markers, so what remains white can only be label
    // text: over 10 pixels when selected, none when plain.
    const std::vector<QRectF> areas = labelAreas();
    for (std::size_t j = 0; j < areas.size(); ++j) {
        EXPECT_GT(textPixels(selected, areas[j], line), 10) << "label " << j;
        EXPECT_EQ(textPixels(plain, areas[j], line), 0) << "label " << j;
    }
}

TEST_F(EditorFixture, APointLabelNearTheTopRightCornerIsPulledInside) {
    // Point 3 of curve 0 goes to x 595, opacity 0.99, near the pane's top-right corner; selecting
    // it shows its label.
    view.model().curves().replacePointAtIndex(3, 0, {595, 0.99});
    view.model().selection().setSelectedPoint(curve(0)[3]);
    const QImage image = picture();
    const QPointF point = viewOf(curve(0)[3]);
    // These asserts make sure the point really lies within 10 of both edges, so that the case
    // tests the pull-back.
    ASSERT_GT(point.x() + 8, kWidth - 10);
    ASSERT_GT(point.y() + 8, kHeight - 10);
    // The anchor lies beyond both edges: a label left there would not show at all.
    const QRectF corner(kWidth - 130, kHeight - 45, 130, 45);
    EXPECT_GT(textPixels(image, corner, {point}), 20);
}

TEST_F(EditorFixture, TheSideBarHidesWhatLiesUnderIt) {
    view.model().unselectPoints();
    // Point 0 lands under the side bar at x 20; the four probes inside the bar must stay black.
    view.model().setZoomFixedPoint(kLeft + 30);  // the curves' first points come to x 20
    const QImage image = picture();
    const QPointF firstBlue = viewOf(curve(0)[0]);
    ASSERT_NEAR(firstBlue.x(), 20, 1e-9);
    for (const QPointF& p : {firstBlue + QPointF(2, 0), QPointF(25, 20), QPointF(28, 60), QPointF(1, 100)})
        EXPECT_TRUE(isBlack(at(image, p))) << p.x() << ", " << p.y();
    EXPECT_GT(at(image, {35, 20}).blue(), 20) << "the fill right of the side bar";
}

TEST_F(EditorFixture, HotSpotsShowTheirGlyphs) {
    using HotSpot = CLUTSideBar::HotSpot;
    struct Case {
        HotSpot spot;
        std::vector<QPointF> lit;    // in the hot spot's 15 x 15 points
        std::vector<QPointF> dark;
    };
    const Case cases[] = {
        {HotSpot::Add, {{7.5, 7.5}, {4, 7.5}, {11, 7.5}, {7.5, 4}, {7.5, 11}}, {{3.5, 3.5}, {11.5, 11.5}}},
        {HotSpot::Remove, {{7.5, 7.5}, {4, 7.5}, {11, 7.5}}, {{7.5, 4}, {7.5, 11}}},
        {HotSpot::Save, {{7.5, 11}, {7.5, 7}, {2, 4}, {13, 4}, {7.5, 2}}, {{4, 11}, {11, 11}}},
        {HotSpot::Close, {{7.5, 7.5}, {5.5, 5.5}, {9.5, 9.5}, {5.5, 9.5}, {9.5, 5.5}}, {{7.5, 3}, {3, 7.5}}},
    };
    // Probe offsets are taken from the hot spot's top-left. Lit probes need green above 60, or
    // above 150 when hovered; dark probes must stay under 10, or under 80.
    const auto check = [&](const QImage& image, const Case& c, bool highlighted) {
        const QRectF rect = view.sideBar().rectOf(c.spot);
        for (const QPointF& p : c.lit) {
            const QColor colour = at(image, rect.topLeft() + p);
            EXPECT_GT(colour.green(), highlighted ? 150 : 60) << int(c.spot) << " at " << p.x() << ", " << p.y();
        }
        for (const QPointF& p : c.dark)
            EXPECT_LT(at(image, rect.topLeft() + p).green(), highlighted ? 80 : 10) << int(c.spot) << " at " << p.x();
    };
    const QImage image = picture();
    for (const Case& c : cases)
        check(image, c, false);

    // Hovering a hot spot lights its mark and its square.
    view.show();
    view.activateWindow();
    // The test makes the view the active window and asserts it before the move event, so a failed
    // activation stops it rather than showing up as an unlit glyph.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(view.isActiveWindow());
    kit::Event move;
    move.type = kit::Event::Type::MouseMoved;
    // The move lands on the Remove spot's centre, in window coordinates.
    move.locationInWindow = view.sideBar().rectOf(HotSpot::Remove).center();
    view.dispatch(move);
    const QImage hovered = picture();
    // Only Remove reads as highlighted; Add must still pass the plain thresholds.
    check(hovered, cases[1], true);
    check(hovered, cases[0], false);
    // A pixel inside the square but off the minus sign, which lights only with the square.
    EXPECT_GT(at(hovered, view.sideBar().rectOf(HotSpot::Remove).topLeft() + QPointF(2, 12)).green(), 30);
}
