/*
 * Fills a small vertex and index list once, at creation, and on each draw turns it into pixels and
 * paints it triangle by triangle.
 */
#include "presentation/mesh_triangle.h"

#include <cstddef>

#include "foundation/engine_extensions.h"

namespace rowfall {

void MeshHolder::draw(const rf::DrawContext& ctx) {
    const rf::SceneObject& o = object();
    const rf::Vec2 origin = o.position().xy();
    const rf::Vec3 s = o.worldScale();
    const float rotation = o.rotation();
    const auto count = static_cast<int>(mesh.vertices.size());
    // Scale comes before rotation and the object's position last; the vertex's z is dropped.
    auto pixel = [&](int index) {
        const rf::Vec3 v = mesh.vertices[static_cast<std::size_t>(index)];
        return ctx.camera.worldToPixel(origin + rf::rotated({v.x * s.x, v.y * s.y}, rotation));
    };
    // The i + 2 bound leaves out an incomplete triple at the end.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        // An index outside the vertex list drops its triangle, because pixel() reads without a
        // check.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        ctx.painter.convexPolygon({pixel(a), pixel(b), pixel(c)}, color);
    }
}

void MeshTriangle::onCreate() {
    TriangleMesh& mesh = EngineExtensions::GetOrAddComponent<MeshHolder>(object()).mesh;
    mesh.clear();
    mesh.vertices = {{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.0f, -0.5f, 0.0f}};
    mesh.uv = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    mesh.triangles = {0, 1, 2};
}

}  // namespace rowfall
