#include "scenemesh.h"

#include <QHash>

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
    size_t count = 0;
    for (const objmodel::Part& part : model.parts) count += part.vertices.size();
    Mesh mesh;
    mesh.vertices.reserve(count * kFloatsPerVertex);
    for (const objmodel::Part& part : model.parts) {
        const QColor colour = materialColour(part.material);
        for (const objmodel::Vertex& v : part.vertices) {
            mesh.vertices.insert(mesh.vertices.end(),
                                 {v.position.x(), v.position.y(), v.position.z(),
                                  v.normal.x(), v.normal.y(), v.normal.z(),
                                  float(colour.redF()), float(colour.greenF()), float(colour.blueF())});
        }
    }
    return mesh;
}

}  // namespace scenemesh
