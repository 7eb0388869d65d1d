#include "scenerasterizer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace scenerasterizer {

namespace {

inline int toByte(float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The edge function of p to q at a point: positive on the inner side of a
// counter-clockwise triangle.
inline float edge(const Corner& p, const Corner& q, float x, float y)
{
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
}

// Counter-clockwise on the screen; no face is culled, as OpenGL culls none here.
// False for a triangle with no area.
bool orient(const Corner*& a, const Corner*& b, const Corner*& c, float& area)
{
    const float signedArea = edge(*a, *b, c->x, c->y);
    if (signedArea == 0 || !std::isfinite(signedArea)) return false;
    if (signedArea < 0) std::swap(b, c);
    area = std::abs(signedArea);
    return true;
}

// The depth test: where the triangle is nearer than what is there, it is what is seen.
// `covered` grows by the box the test looked at.
void depthPass(int index, const Corner& a, const Corner& b, const Corner& c, float area, int width,
               int height, Scratch& scratch, Box& covered)
{
    const int minX = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int maxX = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int minY = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int maxY = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (minX > maxX || minY > maxY) return;
    covered.unite({minX, minY, maxX, maxY});
    const float stepX0 = -(c.y - b.y), stepX1 = -(a.y - c.y), stepX2 = -(b.y - a.y);
    const float invStep0 = stepX0 != 0 ? 1.0f / stepX0 : 0, invStep1 = stepX1 != 0 ? 1.0f / stepX1 : 0,
                invStep2 = stepX2 != 0 ? 1.0f / stepX2 : 0;
    const float invArea = 1.0f / area;
    // Floor and ceiling of a crossing held near the box (no less than -2): the library's
    // cost more than the rest of a short row.
    const auto floorNear = [](float v) { return int(v + 4.0f) - 4; };
    const auto ceilNear = [&](float v) {
        const int down = floorNear(v);
        return float(down) < v ? down + 1 : down;
    };
    for (int y = minY; y <= maxY; ++y) {
        const float py = float(y) + 0.5f;
        const float px0 = float(minX) + 0.5f;
        const float start0 = edge(b, c, px0, py), start1 = edge(c, a, px0, py), start2 = edge(a, b, px0, py);
        // The row's span inside all three edges, a pixel wider on each side against
        // rounding: a thin triangle's box is mostly outside it.
        int from = minX, to = maxX;
        bool empty = false;
        for (const auto& [e, step, invStep] : {std::tuple{start0, stepX0, invStep0}, std::tuple{start1, stepX1, invStep1},
                                                std::tuple{start2, stepX2, invStep2}}) {
            if (step == 0) {
                empty = empty || e < 0;
                continue;
            }
            // Where the edge function is 0, held near the box (a nearly flat edge puts
            // it far away).
            const float crossing = std::clamp(float(minX) - e * invStep, float(minX) - 2, float(maxX) + 2);
            if (step > 0)
                from = std::max(from, floorNear(crossing) - 1);
            else
                to = std::min(to, ceilNear(crossing) + 1);
        }
        if (empty || from > to) continue;
        // The span's ends where the pixels start and stop being inside all three edges
        // (pixels on an edge two triangles share go to the nearer one). A triangle is
        // convex: between the ends every pixel is inside, and its depth changes by the
        // same step from one to the next.
        auto inside = [&](int x) {
            const float across = float(x - minX);
            return start0 + across * stepX0 >= 0 && start1 + across * stepX1 >= 0 && start2 + across * stepX2 >= 0;
        };
        while (from <= to && !inside(from)) ++from;
        while (to >= from && !inside(to)) --to;
        if (from > to) continue;
        const float across = float(from - minX);
        const float e0 = start0 + across * stepX0, e1 = start1 + across * stepX1, e2 = start2 + across * stepX2;
        float z = (e0 * a.z + e1 * b.z + e2 * c.z) * invArea;
        const float zStep = (stepX0 * a.z + stepX1 * b.z + stepX2 * c.z) * invArea;
        float* depthRow = scratch.depth.data() + size_t(y) * size_t(width);
        qint32* nearestRow = scratch.nearest.data() + size_t(y) * size_t(width);
        // The depth buffer holds 1 at most, so a depth past the far plane fails the test.
        for (int x = from; x <= to; ++x, z += zStep) {
            if (z < 0 || z >= depthRow[x]) continue;
            depthRow[x] = z;
            nearestRow[x] = index;
        }
    }
}

// The planes of a triangle's weighted sums. A corner's weight is its edge function
// (the one of the opposite side) times its 1/w; the edge functions, taken about the
// first corner, are 0 there but for the first one's, which is the triangle's doubled
// area.
Shade shadeOf(const Corner& a, const Corner& b, const Corner& c)
{
    const Corner* corner[3] = {&a, &b, &c};
    const Plane edges[3] = {
        {-(c.y - b.y) * a.invW, (c.x - b.x) * a.invW, edge(b, c, a.x, a.y) * a.invW},
        {-(a.y - c.y) * b.invW, (a.x - c.x) * b.invW, 0},
        {-(b.y - a.y) * c.invW, (b.x - a.x) * c.invW, 0},
    };
    Shade shade{};
    shade.originX = a.x;
    shade.originY = a.y;
    for (int i = 0; i < 3; ++i) {
        const Plane& e = edges[i];
        shade.weight.across += e.across;
        shade.weight.down += e.down;
        shade.weight.at += e.at;
        for (int k = 0; k < 3; ++k) {
            shade.normal[k].across += e.across * corner[i]->normal[k];
            shade.normal[k].down += e.down * corner[i]->normal[k];
            shade.normal[k].at += e.at * corner[i]->normal[k];
            shade.colour[k].across += e.across * corner[i]->colour[k];
            shade.colour[k].down += e.down * corner[i]->colour[k];
            shade.colour[k].at += e.at * corner[i]->colour[k];
        }
    }
    return shade;
}

// The fragment shader's light for one pixel of a triangle. The weights' sum divides
// the colour; the normal is made a unit vector, which divides it out.
QRgb lit(const Shade& shade, float x, float y, const Light& light)
{
    x -= shade.originX;
    y -= shade.originY;
    const float nx = shade.normal[0](x, y), ny = shade.normal[1](x, y), nz = shade.normal[2](x, y);
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const QVector3D& l = light.towardLight;
    const float dot = length > 0 ? (nx * l.x() + ny * l.y() + nz * l.z()) / length : 0.0f;
    const float level = (light.ambient + light.flood * std::max(dot, 0.0f)) / shade.weight(x, y);
    return qRgb(toByte(shade.colour[0](x, y) * level), toByte(shade.colour[1](x, y) * level),
                toByte(shade.colour[2](x, y) * level));
}

// Where the eye is in the object's own coordinates: the one point the matrix sends to
// x = y = w = 0 (a camera's centre), found from the minors of those three rows. None
// when the camera has no centre (a parallel projection).
std::optional<QVector3D> eyeOf(const QMatrix4x4& objectToClip)
{
    const QVector4D rows[3] = {objectToClip.row(0), objectToClip.row(1), objectToClip.row(3)};
    const auto minor = [&](int skip) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0, k = 0; c < 4; ++c)
                if (c != skip) m[r][k++] = double(rows[r][c]);
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double x = minor(0), y = -minor(1), z = minor(2), w = -minor(3);
    if (std::abs(w) <= 1e-12 * (std::abs(x) + std::abs(y) + std::abs(z))) return std::nullopt;
    return QVector3D(float(x / w), float(y / w), float(z / w));
}

// Whether a triangle of a closed surface is turned away from the eye (or edge on): the
// surface's near side covers it wherever it would be seen.
bool turnedAway(const float* a, const float* b, const float* c, const QVector3D& eye)
{
    const QVector3D pa(a[0], a[1], a[2]);
    const QVector3D normal = QVector3D::crossProduct(QVector3D(b[0], b[1], b[2]) - pa, QVector3D(c[0], c[1], c[2]) - pa);
    return QVector3D::dotProduct(normal, eye - pa) <= 0;
}

}  // namespace

void Box::unite(const Box& other)
{
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void draw(QImage& image, const QColor& sky, const std::vector<Item>& items, const Light& light, Scratch& scratch)
{
    const int width = image.width(), height = image.height();
    const size_t pixels = size_t(width) * size_t(height);
    const QRgb skyPixel = qRgb(sky.red(), sky.green(), sky.blue());
    // What is to be drawn again: the whole image, or where the models were and are.
    Box redrawn{0, 0, width - 1, height - 1};
    const bool sameImage = scratch.image == image.constBits() && scratch.size == image.size() &&
                           scratch.sky == skyPixel && scratch.depth.size() == pixels &&
                           scratch.nearest.size() == pixels;
    if (sameImage) {
        redrawn = scratch.covered;
    } else {
        scratch.depth.assign(pixels, 1.0f);
        scratch.nearest.assign(pixels, -1);
    }
    Box covered;
    scratch.shades.clear();
    for (const Item& item : items) {
        const scenemesh::Mesh& mesh = *item.mesh;
        const int count = mesh.vertexCount();
        scratch.corners.resize(size_t(count));
        const float* n = item.normalToWorld.constData();  // column-major
        for (int i = 0; i < count; ++i) {
            const float* v = mesh.vertices.data() + size_t(i) * scenemesh::kFloatsPerVertex;
            const QVector4D clip = item.objectToClip.map(QVector4D(v[0], v[1], v[2], 1.0f));
            Corner& corner = scratch.corners[size_t(i)];
            const float* normal = v + scenemesh::kNormalOffset;
            for (int k = 0; k < 3; ++k) {
                corner.normal[k] = n[k] * normal[0] + n[3 + k] * normal[1] + n[6 + k] * normal[2];
                corner.colour[k] = v[scenemesh::kColourOffset + k];
            }
            corner.usable = clip.w() > 1e-6f;
            if (!corner.usable) continue;
            corner.invW = 1.0f / clip.w();
            corner.x = (clip.x() * corner.invW + 1.0f) * 0.5f * float(width);
            corner.y = (clip.y() * corner.invW + 1.0f) * 0.5f * float(height);
            corner.z = (clip.z() * corner.invW + 1.0f) * 0.5f;
        }
        // Closed surfaces' far sides are left out: the eye is outside every model.
        const std::optional<QVector3D> eye =
            mesh.solid.size() * 3 == mesh.triangles.size() ? eyeOf(item.objectToClip) : std::nullopt;
        const auto positionOf = [&](size_t corner) {
            return mesh.vertices.data() + size_t(mesh.triangles[corner]) * scenemesh::kFloatsPerVertex;
        };
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            if (eye && mesh.solid[t / 3] && turnedAway(positionOf(t), positionOf(t + 1), positionOf(t + 2), *eye))
                continue;
            const Corner* a = &scratch.corners[mesh.triangles[t]];
            const Corner* b = &scratch.corners[mesh.triangles[t + 1]];
            const Corner* c = &scratch.corners[mesh.triangles[t + 2]];
            float area = 0;
            // The eye is outside every model; a triangle reaching behind it is left out.
            if (!a->usable || !b->usable || !c->usable || !orient(a, b, c, area)) continue;
            const int index = int(scratch.shades.size());
            scratch.shades.push_back(shadeOf(*a, *b, *c));
            depthPass(index, *a, *b, *c, area, width, height, scratch, covered);
        }
    }
    // The sky as OpenGL clears to it (the colour's channels as bytes), and each pixel
    // a triangle covers lit once.
    redrawn.unite(covered);
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    for (int y = redrawn.top; y <= redrawn.bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        const qint32* nearestRow = scratch.nearest.data() + size_t(y) * size_t(width);
        for (int x = redrawn.left; x <= redrawn.right; ++x) {
            const qint32 t = nearestRow[x];
            if (t < 0) {
                row[x] = skyPixel;
                continue;
            }
            row[x] = lit(scratch.shades[size_t(t)], float(x) + 0.5f, float(y) + 0.5f, light);
        }
    }
    // The depth test's buffers as a new frame needs them, where this one used them.
    for (int y = covered.top; y <= covered.bottom; ++y) {
        const size_t from = size_t(y) * size_t(width) + size_t(covered.left);
        const size_t count = size_t(covered.right - covered.left + 1);
        std::fill_n(scratch.depth.begin() + qsizetype(from), count, 1.0f);
        std::fill_n(scratch.nearest.begin() + qsizetype(from), count, -1);
    }
    scratch.image = image.constBits();
    scratch.size = image.size();
    scratch.sky = skyPixel;
    scratch.covered = covered;
    scratch.redrawn = redrawn;
}

}  // namespace scenerasterizer
