#include "scenemesh.h"

#include <QHash>
#include <array>
#include <map>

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
    return mesh;
}

}  // namespace scenemesh
