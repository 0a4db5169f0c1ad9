#pragma once
// The window's controls by name, as a player would find them: the screens
// keep their widgets private, so tests look them up by object name.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace qel::test {

template <class T>
T* child(const QObject& root, const char* name) {
    T* c = root.findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("no control named ") + name);
    return c;
}

}  // namespace qel::test
