// The OpenGL device's meshes: vertices and indices in static buffers, the triangles grouped by
// subset, and the draw of one subset with only the triangles of it that may be drawn
// (drawable_triangles.h).
#include "platform/desktop/gl_device_internal.h"

namespace gl {

// A subset's run of the index buffer and the vertices its triangles use, and the triangles last
// chosen for drawing it (DrawMeshRange), in a buffer of their own with where they were chosen
// for: a subset drawn again from the same place, as every frame of a still camera draws it, is
// not chosen again.
struct SubsetRange {
  uint32_t attribute = 0, first = 0, count = 0;
  SubsetCorners corners;
  GLuint chosenBuffer = 0;  // room for count indices, made at the first choice
  uint32_t chosenCount = 0;
  bool chosen = false;
  DrawnSubset chosenFor;
};

namespace {

bool SamePlace(const DrawnSubset& a, const DrawnSubset& b) {
  return std::memcmp(&a.worldView, &b.worldView, sizeof a.worldView) == 0 &&
         std::memcmp(&a.projection, &b.projection, sizeof a.projection) == 0 &&
         a.width == b.width && a.height == b.height && a.cullAnticlockwise == b.cullAnticlockwise;
}

class GlMesh : public Mesh {
 public:
  GlMesh(Device* device, AliveToken alive, MeshData data);
  ~GlMesh() override;
  void DrawSubset(uint32_t attribute) override;
  const MeshData& Data() const override { return data_; }

 private:
  std::vector<uint32_t> GroupBySubset(size_t triangles);

  Device* device_;
  AliveToken alive_;
  MeshData data_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::vector<SubsetRange> ranges_;
  std::vector<uint32_t> indices_;  // what the index buffer holds
};

GlMesh::GlMesh(Device* device, AliveToken alive, MeshData data)
    : device_(device), alive_(std::move(alive)), data_(std::move(data)) {
  const size_t triangles = std::min(data_.attributes.size(), data_.indices.size() / 3);
  if (triangles == 0 || data_.vertices.empty()) return;
  std::vector<uint32_t> indices = GroupBySubset(triangles);
  std::vector<float> verts;
  verts.reserve(8 * data_.vertices.size());
  for (const MeshVertex& v : data_.vertices) {
    float f[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                  v.normal.y,   v.normal.z,   v.u,          v.v};
    verts.insert(verts.end(), f, f + 8);
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(float), verts.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(),
               GL_STATIC_DRAW);
  for (SubsetRange& r : ranges_)
    r.corners = GatherCorners(data_.vertices.data(), data_.vertices.size(),
                              indices.data() + r.first, r.count);
  indices_ = std::move(indices);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
}

// The index buffer's contents: the triangles grouped by attribute, so that each subset is one
// range (ranges_).
std::vector<uint32_t> GlMesh::GroupBySubset(size_t triangles) {
  std::vector<uint32_t> order(triangles);
  for (size_t i = 0; i < triangles; ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return data_.attributes[a] < data_.attributes[b];
  });
  std::vector<uint32_t> indices;
  indices.reserve(3 * triangles);
  for (uint32_t t : order) {
    uint32_t attr = data_.attributes[t];
    if (ranges_.empty() || ranges_.back().attribute != attr) {
      SubsetRange& r = ranges_.emplace_back();
      r.attribute = attr;
      r.first = static_cast<uint32_t>(indices.size());
    }
    for (int k = 0; k < 3; ++k) indices.push_back(data_.indices[3 * t + k]);
    ranges_.back().count += 3;
  }
  return indices;
}

GlMesh::~GlMesh() {
  if (!vao_ || !alive_ || !*alive_) return;
  device_->ForgetVertexArray(vao_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  for (const SubsetRange& r : ranges_)
    if (r.chosenBuffer) glDeleteBuffers(1, &r.chosenBuffer);
}

void GlMesh::DrawSubset(uint32_t attribute) {
  if (!vao_ || !alive_ || !*alive_) return;
  auto it = std::lower_bound(ranges_.begin(), ranges_.end(), attribute,
                             [](const SubsetRange& r, uint32_t a) { return r.attribute < a; });
  if (it == ranges_.end() || it->attribute != attribute) return;
  device_->DrawMeshRange(Device::MeshRange{vao_, ibo_, indices_.data(), &*it});
}

}  // namespace

std::unique_ptr<Mesh> Device::CreateMesh(MeshData data, const char* name) {
  (void)name;
  MakeCurrent();
  Flush();
  auto mesh = std::make_unique<GlMesh>(this, alive_, std::move(data));
  boundVao_ = 0;  // the mesh's set-up bound its own
  return mesh;
}

void Device::DrawMeshRange(const MeshRange& mesh) {
  SubsetRange& range = *mesh.range;
  if (range.count == 0 || textureEmpty_) return;
  Flush();
  if (layer_.open && !LayerTakes(false)) CloseLayer();
  // Only what may be drawn goes to the rasteriser: on the frame itself (the layer's pixels are
  // others), and for a subset of enough triangles that the choosing pays.
  IndexRun run{mesh.indexBuffer, range.count, size_t{range.first} * sizeof(uint32_t)};
  if (chooseTriangles_ && !layer_.open && range.count >= kChosenFrom &&
      !ChooseSubsetTriangles(mesh, &run))
    return;
  ApplyGameState(false, false, true, textureId_, textureId_ ? TexMode::Rgba : TexMode::None);
  BindVao(mesh.vao);
  // The index buffer is the vertex array's own state: set for every draw, as the chosen
  // triangles' buffers are set on the same arrays.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, run.buffer);
  if (run.fresh) {
    if (run.newBuffer)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(range.count * sizeof(uint32_t)),
                   nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(run.count * sizeof(uint32_t)), chosen_.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(run.offset)));
  ++frameDraws_;
}

bool Device::ChooseSubsetTriangles(const MeshRange& mesh, IndexRun* run) {
  SubsetRange& range = *mesh.range;
  DrawnSubset where;
  where.worldView = transforms_[0] * transforms_[1];
  where.projection = transforms_[2];
  where.width = params_.backBufferWidth;
  where.height = params_.backBufferHeight;
  where.cullAnticlockwise = true;
  if (!range.chosen || !SamePlace(range.chosenFor, where)) {
    chosen_.resize(range.count);
    range.chosenCount = static_cast<uint32_t>(KeepDrawableTriangles(
        where, range.corners, mesh.indices + range.first, range.count, chosen_.data(), &corners_));
    range.chosenFor = where;
    range.chosen = run->fresh = true;
  }
  if (range.chosenCount == 0) return false;
  if (!range.chosenBuffer) {
    glGenBuffers(1, &range.chosenBuffer);
    run->newBuffer = true;
  }
  run->buffer = range.chosenBuffer;
  run->count = range.chosenCount;
  run->offset = 0;
  return true;
}

}  // namespace gl
