// The processor's 3D picture, pixel by pixel: one triangle whose corners sit on pixel
// centres, coloured red, green and blue, two of them at w = 1 and one at w = 3. The
// expected pixels are worked out by hand from the shader's rule: colour interpolated
// with perspective (screen weights divided by w, then made to sum to 1), times the
// light level ambient + flood * max(0, normal . toward light), to bytes by rounding.
#include <QtTest>

#include "readings/scenerasterizer.h"

using namespace scenerasterizer;

namespace {

// A size whose pixel centres are binary fractions of it: the corners land exactly.
constexpr int kSize = 64;
const QColor kSky(10, 20, 30);

// Window x or y of a pixel's centre as the clip coordinate divided by w.
float ndc(float pixelCentre) { return 2.0f * pixelCentre / kSize - 1.0f; }

// Corners at the centres of pixels (4, 4), (34, 4) and (4, 34); the second at w = 3
// unless told otherwise.
scenemesh::Mesh triangle(QVector3D normal, float secondW = 3)
{
    struct Corner {
        float px, py, w, r, g, b;
    };
    const Corner corners[] = {{4.5f, 4.5f, 1, 1, 0, 0}, {34.5f, 4.5f, secondW, 0, 1, 0}, {4.5f, 34.5f, 1, 0, 0, 1}};
    scenemesh::Mesh mesh;
    for (const Corner& c : corners)
        mesh.vertices.insert(mesh.vertices.end(), {ndc(c.px) * c.w, ndc(c.py) * c.w, c.w, normal.x(), normal.y(),
                                                   normal.z(), c.r, c.g, c.b});
    mesh.triangles = {0, 1, 2};
    return mesh;
}

// Clip coordinates (x, y, 0, z): w is the vertex's z, every depth 0.5.
QMatrix4x4 toClip(float shiftX = 0)
{
    return QMatrix4x4(1, 0, shiftX, 0,  //
                      0, 1, 0, 0,       //
                      0, 0, 0, 0,       //
                      0, 0, 1, 0);
}

// A cube of side 2 about the origin, its faces wound counter-clockwise seen from
// outside, each in its own colour; open: without its face toward -z, where the eye is.
scenemesh::Mesh cube(bool open)
{
    struct Face {
        QVector3D normal, u, v;  // u x v = normal
        QColor colour;
    };
    const Face faces[] = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, Qt::red},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, Qt::green},
                          {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Qt::blue},   {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, Qt::yellow},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, Qt::cyan},   {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, Qt::white}};
    scenemesh::Mesh mesh;
    for (const Face& face : faces) {
        if (open && face.normal.z() < 0) continue;
        const quint32 first = quint32(mesh.vertexCount());
        for (const auto& [u, v] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            const QVector3D p = face.normal + float(u) * face.u + float(v) * face.v;
            mesh.vertices.insert(mesh.vertices.end(), {p.x(), p.y(), p.z(), face.normal.x(), face.normal.y(),
                                                       face.normal.z(), float(face.colour.redF()),
                                                       float(face.colour.greenF()), float(face.colour.blueF())});
        }
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    scenemesh::markSolid(mesh);
    return mesh;
}

// The eye at the origin looking along +z, the object moved to `at`: w is the distance
// along z, and the depth grows with it (1 - 2 / z in clip space).
QMatrix4x4 seenFromOrigin(QVector3D at)
{
    QMatrix4x4 projection(1.5f, 0, 0, 0,  //
                          0, 1.5f, 0, 0,  //
                          0, 0, 1, -2,    //
                          0, 0, 1, 0);
    projection.translate(at);
    return projection;
}

const Light kLight{QVector3D(0, 0, 1), 0.25f, 0.5f};

QImage fresh(const std::vector<Item>& items, const QColor& sky = kSky)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::magenta);  // anything not drawn would show
    Scratch scratch;
    draw(image, sky, items, kLight, scratch);
    return image;
}

}  // namespace

class TestSceneRasterizer : public QObject {
    Q_OBJECT
private slots:
    void pixelsAsTheShaderLightsThem_data();
    void pixelsAsTheShaderLightsThem();
    void coverageIsThePixelCentresInside();
    void aFrameOverTheLastIsAFreshFrame();
    void closedSurfacesFarSidesLeftOut_data();
    void closedSurfacesFarSidesLeftOut();
};

void TestSceneRasterizer::pixelsAsTheShaderLightsThem_data()
{
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");

    // Facing the light: level 0.25 + 0.5 = 0.75, a full channel 191.25.
    const QVector3D facing(0, 0, 1);
    // Pixel (5, 5) next to the first corner: screen weights 28/30, 1/30, 1/30; divided
    // by w and made to sum to 1: 84/88, 1/88, 3/88: 182.56, 2.17, 6.52.
    QTest::newRow("by the w=1 corner, facing") << facing << QPoint(5, 5) << QColor(183, 2, 7);
    // Pixel (31, 5) by the second: 2/30, 27/30, 1/30 become 6/36, 27/36, 3/36, far from
    // the screen's: 31.88, 143.44, 15.94.
    QTest::newRow("by the w=3 corner, facing") << facing << QPoint(31, 5) << QColor(32, 143, 16);
    // Pixel (14, 9), centre (14.5, 9.5): screen weights 1/2, 1/3, 1/6; divided by w
    // 1/2, 1/9, 1/6, made to sum to 1: 9/14, 2/14, 3/14. Times 0.75 and 255:
    // 122.95, 27.32, 40.98.
    QTest::newRow("inside, facing") << facing << QPoint(14, 9) << QColor(123, 27, 41);
    // Tilted: normal (0, 0.6, 0.8), level 0.25 + 0.5 * 0.8 = 0.65: 106.55, 23.68, 35.52.
    QTest::newRow("inside, tilted") << QVector3D(0, 0.6f, 0.8f) << QPoint(14, 9) << QColor(107, 24, 36);
    // Away from the light: ambient only, 0.25: 40.98, 9.11, 13.66.
    QTest::newRow("inside, turned away") << QVector3D(0, 0, -1) << QPoint(14, 9) << QColor(41, 9, 14);
    // A normal not of unit length is made one: (0, 0, 2) lights as (0, 0, 1).
    QTest::newRow("long normal") << QVector3D(0, 0, 2) << QPoint(14, 9) << QColor(123, 27, 41);
    QTest::newRow("outside: the sky") << facing << QPoint(30, 30) << kSky;
}

void TestSceneRasterizer::pixelsAsTheShaderLightsThem()
{
    QFETCH(QVector3D, normal);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    const scenemesh::Mesh mesh = triangle(normal);
    const QImage image = fresh({{&mesh, toClip(), QMatrix3x3()}});
    QCOMPARE(QColor(image.pixel(pixel)), expected);
}

// A pixel is the triangle's when its centre is inside or on an edge: x >= 4, y >= 4 and
// x + y <= 38, that is 31 * 32 / 2 = 496 pixels, in rows of 31 down to 1.
void TestSceneRasterizer::coverageIsThePixelCentresInside()
{
    const scenemesh::Mesh mesh = triangle(QVector3D(0, 0, 1), 1);
    const QImage image = fresh({{&mesh, toClip(), QMatrix3x3()}});
    int covered = 0;
    for (int y = 0; y < kSize; ++y) {
        int row = 0;
        for (int x = 0; x < kSize; ++x) row += QColor(image.pixel(x, y)) != kSky;
        QCOMPARE(row, y >= 4 && y <= 34 ? 35 - y : 0);
        covered += row;
    }
    QCOMPARE(covered, 496);
}

// Frame after frame into the same image, the triangle moving about, leaving the view
// and coming back, the sky changing: each frame is the one drawn into a new image.
void TestSceneRasterizer::aFrameOverTheLastIsAFreshFrame()
{
    const scenemesh::Mesh mesh = triangle(QVector3D(0, 0.6f, 0.8f));
    QImage image(kSize, kSize, QImage::Format_RGB32);
    Scratch scratch;
    struct Frame {
        std::vector<Item> items;
        QColor sky;
    };
    const QList<Frame> frames = {
        {{{&mesh, toClip(), QMatrix3x3()}}, kSky},
        {{{&mesh, toClip(0.5f), QMatrix3x3()}}, kSky},
        {{{&mesh, toClip(-0.6f), QMatrix3x3()}, {&mesh, toClip(0.3f), QMatrix3x3()}}, kSky},
        {{{&mesh, toClip(3.0f), QMatrix3x3()}}, kSky},  // out of view
        {{}, kSky},
        {{{&mesh, toClip(0.2f), QMatrix3x3()}}, kSky},
        {{{&mesh, toClip(0.2f), QMatrix3x3()}}, QColor(200, 100, 0)},
        {{{&mesh, toClip(-0.1f), QMatrix3x3()}}, QColor(200, 100, 0)},
    };
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QImage before = image.copy();
        draw(image, frames[i].sky, frames[i].items, kLight, scratch);
        QVERIFY2(image == fresh(frames[i].items, frames[i].sky), qPrintable(QStringLiteral("frame %1").arg(i)));
        // Showing the box it says it drew again is enough.
        if (i == 0) continue;
        const Box& box = scratch.redrawn;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (x < box.left || x > box.right || y < box.top || y > box.bottom)
                    QVERIFY2(image.pixel(x, y) == before.pixel(x, y), qPrintable(QStringLiteral("frame %1").arg(i)));
    }
    // Drawn into by something else and said so: drawn whole again.
    image.fill(Qt::magenta);
    scratch.forget();
    draw(image, kSky, frames[0].items, kLight, scratch);
    QVERIFY(image == fresh(frames[0].items));
}

void TestSceneRasterizer::closedSurfacesFarSidesLeftOut_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QVector3D>("at");
    QTest::addColumn<int>("drawn");  // triangles that reach the depth test
    QTest::addColumn<QColor>("centre");

    // Straight ahead a closed cube shows its near face only (the eye is not beside any
    // other face's plane): two triangles.
    QTest::newRow("closed, straight ahead") << false << QVector3D(0, 0, 5) << 2 << QColor(Qt::red);
    // Up and to the right, the eye sees its left and bottom faces too: x = 0.5 and
    // y = 0.2 lie beyond the eye's 0.
    QTest::newRow("closed, off to one side") << false << QVector3D(1.5f, 1.2f, 5) << 6 << QColor(Qt::red);
    // Open toward the eye: the inside of all five faces is seen, the far one through
    // the opening.
    QTest::newRow("open toward the eye") << true << QVector3D(0, 0, 5) << 10 << QColor(Qt::green);
}

void TestSceneRasterizer::closedSurfacesFarSidesLeftOut()
{
    QFETCH(bool, open);
    QFETCH(QVector3D, at);
    QFETCH(int, drawn);
    QFETCH(QColor, centre);

    scenemesh::Mesh mesh = cube(open);
    const std::vector<Item> items{{&mesh, seenFromOrigin(at), QMatrix3x3()}};
    QImage image(kSize, kSize, QImage::Format_RGB32);
    Scratch scratch;
    // Ambient light only: the face's own colour.
    const Light flat{QVector3D(0, 0, 1), 1, 0};
    draw(image, kSky, items, flat, scratch);
    QCOMPARE(int(scratch.shades.size()), drawn);
    // Where the object's centre is seen (the pixel whose centre is nearest to it).
    const QPoint middle(int((at.x() * 1.5f / at.z() + 1) * kSize / 2), int((at.y() * 1.5f / at.z() + 1) * kSize / 2));
    QCOMPARE(image.pixelColor(middle), centre);
    // What was left out could not be seen: every triangle drawn gives the same picture.
    mesh.solid.clear();
    QImage whole(kSize, kSize, QImage::Format_RGB32);
    Scratch wholeScratch;
    draw(whole, kSky, items, flat, wholeScratch);
    QCOMPARE(int(wholeScratch.shades.size()), open ? 10 : 12);
    QCOMPARE(image, whole);
}

QTEST_MAIN(TestSceneRasterizer)
#include "test_scenerasterizer.moc"
