#pragma once

// A control array: several controls of one kind under one name, told apart by their index.

#include <vector>

#include "basic.h"

namespace rt {

template <class C>
class ControlArray {
public:
    void add(C& control) { m_items.push_back(&control); }

    // An index that names no element raises SubscriptOutOfRange.
    C& operator()(Long index) const
    {
        for (C* c : m_items)
            if (c->index() == index.value())
                return *c;
        raise(ErrorCode::SubscriptOutOfRange);
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<C*> m_items;
};

} // namespace rt
