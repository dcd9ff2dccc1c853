// What the world's tests look for in a fixture world: the objects of one
// class in the object system and the painters of one class in the view.
#pragma once

#include "support/fixture_world.h"
#include "world/core/satt_view.h"

#include <vector>

namespace worldtest {

template <class T>
std::vector<T*> ObjectsOf(FixtureWorld& fixture)
{
    std::vector<T*> out;
    for (VOSObject* p = fixture.objects->First(); p; p = p->next)
        if (auto* t = dynamic_cast<T*>(p)) out.push_back(t);
    return out;
}

template <class T>
std::vector<T*> PaintersOf(FixtureWorld& fixture)
{
    std::vector<T*> out;
    for (Painter* p = fixture.view->First(); p; p = p->next)
        if (auto* t = dynamic_cast<T*>(p)) out.push_back(t);
    return out;
}

} // namespace worldtest
