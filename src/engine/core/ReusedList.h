// Lists that keep their memory from call to call, for code that builds a list every frame: a call takes
// one, fills it and gives it back when its lease ends. A call made while another holds a list (an event
// that runs the same code again) gets a list of its own, so that nesting never disturbs the outer list.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace qz::engine {

template <typename T>
class ReusedList {
public:
    class Lease {
    public:
        explicit Lease(ReusedList& owner) : owner(owner), list(owner.Next()) {}
        ~Lease() {
            list.clear();
            --owner.depth;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& operator*() { return list; }
        std::vector<T>* operator->() { return &list; }

    private:
        ReusedList& owner;
        std::vector<T>& list;
    };

    // An empty list, held until the lease ends.
    Lease Take() { return Lease(*this); }

private:
    std::vector<T>& Next() {
        // A deque keeps the outer lists where they are as nested ones are added.
        if (lists.size() <= depth) lists.emplace_back();
        std::vector<T>& list = lists[depth++];
        list.clear();
        return list;
    }

    std::deque<std::vector<T>> lists;
    size_t depth = 0;
};

}  // namespace qz::engine
