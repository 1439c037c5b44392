/*
 * Registers a maker for a font address that creates the font on the first load and wraps that same
 * font in a new asset on each load.
 */
#include "engine/text/FontAsset.h"

#include <stdexcept>

namespace qz::engine::text {

void FontAsset::Register(std::string address, std::vector<FontSource> chain, FontOptions options) {
    // The double pointer gives copies of the maker one common slot, which the lambda can fill even
    // though its captures are const.
    auto made = std::make_shared<std::shared_ptr<Font>>();
    Assets::RegisterMaker(std::move(address),
                          [chain = std::move(chain), options, made](const std::string& name) {
                              if (!*made) {
                                  std::string error;
                                  *made = Font::Create(name, chain, options, &error);
                                  if (!*made) throw std::runtime_error(error);
                              }
                              auto asset = std::make_shared<FontAsset>();
                              asset->font = *made;
                              return asset;
                          });
}

}  // namespace qz::engine::text
