// cinder-assets: lays out the game folder (meshes, textures, sounds, settings) from code.
//
//   cinder-assets <outdir>                         write the game folder's content
//   cinder-assets --contact-sheet <outdir> <png>   draw every texture of <outdir> on one sheet
//   cinder-assets --preview <dir>                  renders of the meshes, for reviewing the art
//   cinder-assets --screen-mock <outdir> <png>     the inventory textures where the game puts them
//   cinder-assets --icons <themedir> <name>        the application icon, hicolor sizes and SVG
//
// The output depends on nothing but this program: two runs give the same bytes.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "generator.h"
#include "content/manifest.h"

namespace assets {

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace assets

namespace {

bool MakeDir(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create the folder: %s\n", p.string().c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: cinder-assets <outdir>\n"
               "       cinder-assets --contact-sheet <outdir> <png>\n"
               "       cinder-assets --preview <dir>\n"
               "       cinder-assets --screen-mock <outdir> <png>\n"
               "       cinder-assets --icons <themedir> <name>\n");
  return 2;
}

int LayOut(const std::filesystem::path& out) {
  namespace fs = std::filesystem;
  const fs::path models = out / content::kModelsDir;
  const fs::path textures = out / content::kTexturesDir;
  const fs::path sounds = out / content::kSoundsDir;
  if (!MakeDir(models) || !MakeDir(textures / "pips") || !MakeDir(sounds)) return 1;
  bool ok = assets::WriteModels(models.string());
  ok &= assets::WriteTextures(textures.string());
  ok &= assets::WriteSounds(sounds.string());
  ok &= assets::WriteSettings((out / content::kSettingsFile).string());
  return ok ? 0 : 1;
}

int Run(int argc, char** argv) {
  if (argc == 2 && argv[1][0] != '-') return LayOut(argv[1]);
  if (argc == 4 && std::string(argv[1]) == "--contact-sheet")
    return assets::WriteContactSheet(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "--screen-mock")
    return assets::WriteScreenMock(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "--icons")
    return assets::WriteIcons(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--preview")
    return MakeDir(argv[2]) && assets::WriteMeshPreviews(argv[2]) ? 0 : 1;
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  // The labels' fonts stay in cairo's and fontconfig's caches until they are let go here.
  cairo_debug_reset_static_data();
  FcFini();
  return code;
}
