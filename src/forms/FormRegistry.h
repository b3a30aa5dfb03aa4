// The form classes the program can open by name. Each job form's source file
// registers its class once (QN_REGISTER_FORM); the program-code dispatch table
// names classes, so a row opens its form as soon as the class is built and
// linked, and opens nothing before.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TfrmBase;

class QN_UI_EXPORT FormRegistry {
public:
    // Creates the form (constructed, not yet FormCreate'd) with the given owner.
    using Factory = std::function<TfrmBase *(QWidget *owner)>;

    // Registers a class; a second registration of a name replaces the first.
    static bool add(const QString &className, Factory factory);
    static bool contains(const QString &className); // any letter case
    // The constructed form, or null when the class is not registered. The caller
    // runs FormCreate (CreateForm does both).
    static TfrmBase *construct(const QString &className, QWidget *owner);
    static QStringList classNames();
};

// In a form's .cpp file: QN_REGISTER_FORM(TfrmTAXPB82)
#define QN_REGISTER_FORM(Class)                                                                              \
    namespace {                                                                                              \
    const bool Class##Registered = FormRegistry::add(                                                        \
        QStringLiteral(#Class), [](QWidget *owner) -> TfrmBase * { return new Class(owner); });              \
    }
