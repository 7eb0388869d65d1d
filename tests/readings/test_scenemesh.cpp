// A model text turned into the vertex array the 3D view uploads: every triangle, with
// its normal and its material's colour.
#include <QFile>
#include <QTest>

#include "readings/scenemesh.h"

using namespace scenemesh;

namespace {
// One of the floats triples of a triangle's corner (three corners per triangle).
QVector3D vec(const Mesh& mesh, int corner, int offset)
{
    const float* v = mesh.vertices.data() + mesh.triangles.at(corner) * kFloatsPerVertex + offset;
    return {v[0], v[1], v[2]};
}
QColor colourOf(const Mesh& mesh, int corner)
{
    const QVector3D c = vec(mesh, corner, kColourOffset);
    return QColor::fromRgbF(c.x(), c.y(), c.z());
}
}  // namespace

class TestSceneMesh : public QObject {
    Q_OBJECT
private slots:
    void vertices_data();
    void vertices();
    void positionsAndNormals();
    void closedSurfaces_data();
    void closedSurfaces();
    void helicopter();
};

void TestSceneMesh::vertices_data()
{
    QTest::addColumn<QByteArray>("text");
    // The colour of each triangle, in the order they are drawn.
    QTest::addColumn<QList<QColor>>("triangles");
    QTest::addColumn<int>("vertices");  // distinct

    const QByteArray square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const QColor body(196, 38, 28), glass(58, 92, 128), metal(72, 72, 78), rotor(40, 40, 44),
        unknown(170, 170, 170);
    QTest::newRow("empty text") << QByteArray() << QList<QColor>{} << 0;
    QTest::newRow("faces without a material are grey")
        << square + "f 1 2 3 4\n" << QList<QColor>{unknown, unknown} << 4;
    QTest::newRow("an unknown material is grey") << square + "usemtl paint\nf 1 2 3\n" << QList<QColor>{unknown} << 3;
    QTest::newRow("each material its colour")
        << square + "usemtl body\nf 1 2 3\nusemtl glass\nf 1 3 4\nusemtl metal\nf 2 3 4\nusemtl rotor\nf 1 2 4\n"
        << QList<QColor>{body, glass, metal, rotor} << 12;
    QTest::newRow("a material's faces drawn together")
        << square + "usemtl rotor\nf 1 2 3\nusemtl body\nf 1 3 4\nusemtl rotor\nf 2 3 4\n"
        << QList<QColor>{rotor, rotor, body} << 7;
    QTest::newRow("faces with a missing vertex are left out")
        << square + "usemtl body\nf 1 2 9\nf 1 2 3\n" << QList<QColor>{body} << 3;
    QTest::newRow("a corner with another normal is another vertex")
        << square + "vn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1//2 3//2 4//2\n" << QList<QColor>{unknown, unknown} << 6;
}

void TestSceneMesh::vertices()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QColor>, triangles);
    QFETCH(int, vertices);

    const Mesh mesh = meshFor(text);
    QCOMPARE(mesh.vertices.size() % kFloatsPerVertex, 0u);
    QCOMPARE(mesh.vertexCount(), vertices);
    QCOMPARE(mesh.triangles.size(), size_t(triangles.size()) * 3);
    for (quint32 index : mesh.triangles) QVERIFY(index < quint32(mesh.vertexCount()));
    for (int i = 0; i < int(mesh.triangles.size()); ++i)
        QCOMPARE(colourOf(mesh, i).rgb(), triangles[i / 3].rgb());
}

void TestSceneMesh::positionsAndNormals()
{
    // Given normals are kept; a face without them gets the normal of its winding.
    const Mesh mesh = meshFor("v 0 0 0\nv 2 0 0\nv 0 3 0\nvn 1 0 0\nf 1 2 3\nf 3//1 2//1 1//1\n");
    QCOMPARE(mesh.triangles.size(), 6u);
    QCOMPARE(mesh.vertexCount(), 6);
    const QList<QVector3D> positions{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 3, 0}, {2, 0, 0}, {0, 0, 0}};
    const QList<QVector3D> normals{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(vec(mesh, i, kPositionOffset), positions[i]);
        QCOMPARE(vec(mesh, i, kNormalOffset), normals[i]);
    }
}

void TestSceneMesh::closedSurfaces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<bool>>("solid");  // per triangle, in file order

    // A tetrahedron with each face wound counter-clockwise seen from outside: the
    // faces' normals by the right hand are -z, -y, -x and (1, 1, 1).
    const QByteArray corners = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
    const QByteArray outward = "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    const QList<bool> all{true, true, true, true};
    QTest::newRow("closed, wound outward") << corners + outward << all;
    QTest::newRow("each face its own normal: corners apart, points shared")
        << corners + "vn 0 0 -1\nvn 0 -1 0\nvn -1 0 0\nvn 1 1 1\n"
                     "f 1//1 3//1 2//1\nf 1//2 2//2 4//2\nf 1//3 4//3 3//3\nf 2//4 3//4 4//4\n"
        << all;
    QTest::newRow("wound inward") << corners + "f 1 2 3\nf 1 4 2\nf 1 3 4\nf 2 4 3\n"
                                  << QList<bool>{false, false, false, false};
    QTest::newRow("a face missing") << corners + "f 1 2 4\nf 1 4 3\nf 2 3 4\n" << QList<bool>{false, false, false};
    QTest::newRow("a face wound the other way")
        << corners + "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 4 3\n" << QList<bool>{false, false, false, false};
    QTest::newRow("a face twice") << corners + outward + "f 2 3 4\n" << QList<bool>{false, false, false, false, false};
    QTest::newRow("apart from an open triangle")
        << corners + "v 5 5 5\nv 6 5 5\nv 5 6 5\n" + outward + "f 5 6 7\n"
        << QList<bool>{true, true, true, true, false};
    QTest::newRow("sharing a corner with an open triangle")
        << corners + "v 5 5 5\nv 6 5 5\n" + outward + "f 4 5 6\n" << QList<bool>{true, true, true, true, false};
    // A cap's pole: a triangle with two corners at one point encloses nothing, and its
    // edge run both ways must not open the surface it sits on.
    QTest::newRow("with a triangle of no area") << corners + outward + "f 2 2 3\n"
                                                << QList<bool>{true, true, true, true, false};
}

void TestSceneMesh::closedSurfaces()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<bool>, solid);

    const Mesh mesh = meshFor(text);
    QCOMPARE(mesh.triangles.size(), size_t(solid.size()) * 3);
    QCOMPARE(QList<bool>(mesh.solid.begin(), mesh.solid.end()), solid);
}

void TestSceneMesh::helicopter()
{
    // The shipped model: 400 faces, every one drawn, in the four painted colours, its
    // shared corners shaded once.
    QFile file(":/helicopter.obj");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Mesh mesh = meshFor(file.readAll());
    QVERIFY(mesh.triangles.size() >= 400 * 3);
    QCOMPARE(mesh.triangles.size() % 3, 0u);
    QVERIFY(mesh.vertexCount() < int(mesh.triangles.size()) / 2);
    QSet<QRgb> colours;
    for (int i = 0; i < int(mesh.triangles.size()); ++i) {
        colours.insert(colourOf(mesh, i).rgb());
        QVERIFY(qAbs(vec(mesh, i, kNormalOffset).length() - 1) < 1e-3f);
    }
    QCOMPARE(colours.size(), 4);
    QVERIFY(!colours.contains(QColor(170, 170, 170).rgb()));
}

QTEST_APPLESS_MAIN(TestSceneMesh)
#include "test_scenemesh.moc"
