// An object template: a builder function registered under an address, loaded like any other asset and
// instantiated any number of times. Instantiation builds the whole subtree before any of its hooks run.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Assets.h"
#include "engine/scene/Scene.h"

namespace qz::engine {

class Template : public Asset {
public:
    using Builder = std::function<Object&(Object* parent)>;
    explicit Template(Builder builder) : builder(std::move(builder)) {}

    // A new instance under `parent` (or at the root of the active scene).
    Object& Instantiate(Object* parent = nullptr) const {
        return Build([&]() -> Object& { return builder(parent); });
    }

    static void Register(std::string address, Builder builder) {
        Assets::RegisterMaker(std::move(address),
                              [builder](const std::string&) { return std::make_shared<Template>(builder); });
    }

private:
    Builder builder;
};

}  // namespace qz::engine
