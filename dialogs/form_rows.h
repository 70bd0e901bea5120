// The DSP dialogs' forms are given as data: one row per widget of a group
// that repeats for each receiver or transmitter, each row naming the form
// member that takes the widget in every repeat, its parent frame, rectangle,
// texts and look. The builders below create the widgets in row order (which
// is also the focus order) and set their texts through the translator.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRect>
#include <QScrollBar>
#include <QString>

#include <array>
#include <type_traits>
#include <variant>

// How a widget looks beyond its rectangle; what is not set is inherited.
struct FormLook {
    int point_size = 0;              // 0: no font of its own
    Qt::Alignment alignment = {};    // labels; empty: the label's default
    bool plain_text = false;         // labels
    QPalette (*palette)() = nullptr;
    bool framed = false;             // frames: shape and shadow below
    QFrame::Shape shape = QFrame::NoFrame;
    QFrame::Shadow shadow = QFrame::Plain;
    bool editable = false;           // combo boxes
    const char *const *items = nullptr;  // combo items; null with item_count: "0", "1", ...
    int item_count = 0;
    bool vertical = false;           // scroll bars
    int page_step = 0;               // scroll bars; 0: the default
};

template <class Form>
using FormMember = std::variant<QFrame *Form::*, QLabel *Form::*, QComboBox *Form::*,
                                QLineEdit *Form::*, QCheckBox *Form::*, QScrollBar *Form::*>;

template <class Form>
struct FormSlot {
    FormMember<Form> member;
    const char *name;  // the object name, the member's name
};
#define FORM_SLOT(Form, member) FormSlot<Form>{&Form::member, #member}

template <class Form, size_t N>
struct FormRow {
    std::array<FormSlot<Form>, N> slot;
    std::array<QFrame *Form::*, N> parent;
    QRect rect;
    std::array<const char *, N> text;  // nullptr: none
    const FormLook *look;
};

void form_apply_look(QWidget *widget, const FormLook &look);
// The texts of one widget: its caption and its combo items.
void form_set_texts(QWidget *widget, const char *context, const char *text,
                    const FormLook &look);

template <class Form>
QWidget *form_widget(Form *form, const FormMember<Form> &member, QWidget *parent)
{
    return std::visit(
        [&](auto m) -> QWidget * {
            using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(form->*m)>>;
            Widget *widget = new Widget(parent);
            form->*m = widget;
            return widget;
        },
        member);
}

template <class Form>
QWidget *form_widget_of(Form *form, const FormMember<Form> &member)
{
    return std::visit([&](auto m) -> QWidget * { return form->*m; }, member);
}

// Creates repeat `which` of the row inside its parent frame.
template <class Form, size_t N>
QWidget *form_build(Form *form, const FormRow<Form, N> &row, size_t which)
{
    QWidget *widget = form_widget(form, row.slot[which].member, form->*row.parent[which]);
    widget->setObjectName(QString::fromLatin1(row.slot[which].name));
    widget->setGeometry(row.rect);
    form_apply_look(widget, *row.look);
    return widget;
}

template <class Form, size_t N>
void form_texts(Form *form, const FormRow<Form, N> &row, size_t which, const char *context)
{
    form_set_texts(form_widget_of(form, row.slot[which].member), context, row.text[which],
                   *row.look);
}
