// What every saved record offers its owner: fresh defaults, and repair of members that a file left
// absent. The store itself calls neither.
#pragma once

namespace qz::save {

class ISaveData {
public:
    virtual ~ISaveData() = default;
    virtual void Format() = 0;
    virtual void EnsureInitialized() = 0;
};

}  // namespace qz::save
