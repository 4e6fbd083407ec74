// The X mesh reader on any bytes: it either fails with an empty mesh and a message naming the
// file, or gives a mesh whose indices, attributes and materials hang together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/decode/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MeshData mesh;
  std::string error;
  bool ok = ParseXText(reinterpret_cast<const char*>(data), size, "fuzz.x", &mesh, &error);
  if (!ok) {
    if (!mesh.Empty() || !mesh.vertices.empty() || error.rfind("fuzz.x", 0) != 0) std::abort();
    return 0;
  }
  if (mesh.indices.size() % 3 != 0 || mesh.attributes.size() * 3 != mesh.indices.size())
    std::abort();
  for (uint32_t index : mesh.indices)
    if (index >= mesh.vertices.size()) std::abort();
  for (uint32_t attribute : mesh.attributes)
    if (attribute >= mesh.materials.size()) std::abort();
  // Picking walks the triangles of a subset: any attribute and ray must be safe.
  float distance = 0;
  for (uint32_t attribute = 0; attribute < 3; ++attribute)
    IntersectMeshSubset(mesh, attribute, Vec3{0, 0, -10}, Vec3{0, 0, 1}, &distance);
  return 0;
}
