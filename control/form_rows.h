// Rows of a dialog form given as data: the member a widget goes into, its
// object name (the member's name), its rectangle and text.
#pragma once

#include <QCoreApplication>
#include <QRect>
#include <QString>
#include <QWidget>

template <class Form, class Widget>
struct FormRow {
    Widget *Form::*member;
    const char *name;
    QRect rect;
    const char *text;  // nullptr: none
};

#define FORM_ROW(Form, member, x, y, w, h, text) \
    {&Form::member, #member, QRect(x, y, w, h), text}

template <class Widget>
Widget *form_widget(QWidget *parent, const char *name, const QRect &rect)
{
    Widget *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

// Builds every row of `rows` into `form`.
template <class Form, class Widget, size_t N>
void form_build(Form *form, QWidget *parent, const FormRow<Form, Widget> (&rows)[N])
{
    for (const auto &row : rows)
        form->*row.member = form_widget<Widget>(parent, row.name, row.rect);
}

// Sets the rows' texts through the translation function of `context`.
template <class Form, class Widget, size_t N>
void form_texts(Form *form, const char *context, const FormRow<Form, Widget> (&rows)[N])
{
    for (const auto &row : rows)
        if (row.text)
            (form->*row.member)->setText(QCoreApplication::translate(context, row.text, nullptr));
}
