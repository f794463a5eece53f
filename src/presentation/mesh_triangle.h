#pragma once
// MeshTriangle: gives its object a one-triangle mesh, pointing down, one unit wide and one unit
// high, centred on the object.
//
// TriangleMesh and MeshHolder are the mesh data and the drawable that shows it.
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render.h"
#include "platform/scene/object.h"

namespace rowfall {

/// Vertices in the object's local coordinates, one texture coordinate per vertex, and three
/// vertex indices per triangle.
struct TriangleMesh {
    std::vector<rf::Vec3> vertices;
    std::vector<rf::Vec2> uv;
    std::vector<int> triangles;
    void clear() {
        vertices.clear();
        uv.clear();
        triangles.clear();
    }
};

/// Holds an object's mesh and draws its triangles in one colour.
class MeshHolder : public rf::Script<MeshHolder, rf::Drawable> {
  public:
    TriangleMesh mesh;
    rf::Color color{1.0f, 1.0f, 1.0f, 0.8f};
    void draw(const rf::DrawContext& ctx) override;
};

class MeshTriangle : public rf::Script<MeshTriangle> {
  public:
    /** creation: fills the object's mesh (adding a holder if there is none) with the triangle */
    void onCreate() override;
};

}  // namespace rowfall
