#include "scenemesh.h"

#include <QHash>
#include <array>
#include <map>
#include <numeric>
#include <utility>

#include "objmodel.h"

namespace scenemesh {

QColor materialColour(const QString& name)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("body"), QColor(196, 38, 28)},
        {QStringLiteral("glass"), QColor(58, 92, 128)},
        {QStringLiteral("metal"), QColor(72, 72, 78)},
        {QStringLiteral("rotor"), QColor(40, 40, 44)},
    };
    return colours.value(name, QColor(170, 170, 170));
}

Mesh meshFor(QByteArrayView modelText)
{
    const objmodel::Model model = objmodel::parse(modelText);
    Mesh mesh;
    using Floats = std::array<float, kFloatsPerVertex>;
    std::map<Floats, quint32> seen;
    for (const objmodel::Part& part : model.parts) {
        const QColor colour = materialColour(part.material);
        for (const objmodel::Vertex& v : part.vertices) {
            const Floats floats{v.position.x(), v.position.y(), v.position.z(),
                                v.normal.x(),   v.normal.y(),   v.normal.z(),
                                float(colour.redF()), float(colour.greenF()), float(colour.blueF())};
            const auto [at, added] = seen.try_emplace(floats, quint32(mesh.vertexCount()));
            if (added) mesh.vertices.insert(mesh.vertices.end(), floats.begin(), floats.end());
            mesh.triangles.push_back(at->second);
        }
    }
    markSolid(mesh);
    return mesh;
}

namespace {

// Triangles joined by shared edges, each group known by one of them.
class Groups {
public:
    explicit Groups(size_t count) : mParent(count) { std::iota(mParent.begin(), mParent.end(), size_t(0)); }
    size_t of(size_t t)
    {
        while (mParent[t] != t) t = mParent[t] = mParent[mParent[t]];
        return t;
    }
    void join(size_t a, size_t b) { mParent[of(a)] = of(b); }

private:
    std::vector<size_t> mParent;
};

}  // namespace

void markSolid(Mesh& mesh)
{
    const size_t count = mesh.triangles.size() / 3;
    mesh.solid.assign(count, false);
    using Position = std::array<float, 3>;
    const auto positionOf = [&](size_t corner) {
        const float* v = mesh.vertices.data() + size_t(mesh.triangles[corner]) * kFloatsPerVertex + kPositionOffset;
        return Position{v[0], v[1], v[2]};
    };
    std::map<Position, quint32> pointOf;
    std::vector<quint32> point(count * 3);
    for (size_t corner = 0; corner < count * 3; ++corner)
        point[corner] = pointOf.try_emplace(positionOf(corner), quint32(pointOf.size())).first->second;

    // A triangle with two corners at one point has no area and bounds nothing; it is
    // left out of the surface (a cap's pole makes such triangles).
    const auto degenerate = [&](size_t t) {
        return point[3 * t] == point[3 * t + 1] || point[3 * t + 1] == point[3 * t + 2] ||
               point[3 * t + 2] == point[3 * t];
    };
    using Edge = std::pair<quint32, quint32>;
    std::map<Edge, int> runs;            // how often each directed edge is run
    std::map<Edge, size_t> firstOnEdge;  // by the edge either way
    Groups groups(count);
    for (size_t t = 0; t < count; ++t) {
        if (degenerate(t)) continue;
        for (int k = 0; k < 3; ++k) {
            const Edge edge{point[3 * t + size_t(k)], point[3 * t + size_t(k + 1) % 3]};
            ++runs[edge];
            const auto [at, added] = firstOnEdge.try_emplace(std::minmax(edge.first, edge.second), t);
            if (!added) groups.join(t, at->second);
        }
    }
    // A group is closed when each of its edges is run once each way; the volume it
    // encloses, summed from its triangles, is positive when it is wound outward.
    std::map<size_t, bool> closed;
    std::map<size_t, double> volume;
    for (size_t t = 0; t < count; ++t) {
        if (degenerate(t)) continue;
        const size_t group = groups.of(t);
        bool& isClosed = closed.try_emplace(group, true).first->second;
        for (int k = 0; k < 3; ++k) {
            const quint32 from = point[3 * t + size_t(k)], to = point[3 * t + size_t(k + 1) % 3];
            const auto back = runs.find({to, from});
            isClosed = isClosed && runs[{from, to}] == 1 && back != runs.end() && back->second == 1;
        }
        const Position a = positionOf(3 * t), b = positionOf(3 * t + 1), c = positionOf(3 * t + 2);
        volume[group] += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
                         double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
                         double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    for (size_t t = 0; t < count; ++t)
        if (!degenerate(t)) mesh.solid[t] = closed[groups.of(t)] && volume[groups.of(t)] > 0;
}

}  // namespace scenemesh
