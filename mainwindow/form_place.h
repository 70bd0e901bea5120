// Creates a form object with its object name and rectangle; the macro keeps
// the object name and the member name the same.
#pragma once

#include <QString>
#include <QWidget>

template <class T>
T *form_place(T *&member, const char *name, QWidget *parent, int x, int y, int w, int h)
{
    member = new T(parent);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(x, y, w, h);
    return member;
}
#define FORM_PLACE(member, parent, x, y, w, h) form_place(member, #member, parent, x, y, w, h)
