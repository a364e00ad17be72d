/*
 * Applies queued output records to the window's controls on the main thread. A control is named by
 * a TViewTarget made of its settings page's name and its own object name. ViewTargetOf builds that
 * name; FindViewTarget resolves it by search, and ViewFinder resolves it through a cache.
 * ApplyRecord switches on the record kind, finds the target through context.find and applies the
 * text, with ApplyControlText holding the per-kind rules for controls. WindowDrainTarget wraps a
 * context into the drain's log-line and apply callbacks.
 */
#include "ui_queue/ApplyRecord.h"

#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"
#include "widgets/Panel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

// The text is trimmed and parsed as decimal: " 12 " gives 12, "1a" gives none.
std::optional<int> DecimalNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Position counts every node of the whole tree, parents before their children.
QTreeWidgetItem* NodeAtPosition(QTreeWidget* tree, int position) {
    if (position < 0)
        return nullptr;
    int index = 0;
    // Pre-order walk: with root A holding child B, then root C, position 2 is C.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        if (index == position)
            return *it;
    }
    return nullptr;
}

void ApplyToTree(QTreeWidget* tree, const QString& text) {
    // "true" and "false" only enable or disable the tree; any other text is a node position.
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        tree->setEnabled(text == QLatin1String("true"));
        return;
    }
    const auto position = DecimalNumber(text);
    if (!position)
        return;
    QTreeWidgetItem* node = NodeAtPosition(tree, *position);
    if (!node)
        return;
    // The selection is not drawn while it changes.
    tree->setUpdatesEnabled(false);
    // The selection is set only inside the window where updates are off, so the change is not
    // drawn step by step.
    tree->setCurrentItem(node);
    tree->setUpdatesEnabled(true);
}

bool IsPage(const QObject* object) {
    // Pages are marked by the dynamic property "settingsPage".
    return object->property("settingsPage").toBool();
}

template <class T> T* Found(const TApplyContext& context, const TViewTarget& target) {
    // Without a finder every record is dropped; a control of another type casts to null and is
    // dropped too.
    return context.find ? qobject_cast<T*>(context.find(target)) : nullptr;
}

} // namespace

TViewTarget ViewTargetOf(const QObject* control) {
    if (!control)
        return {};
    // A control without a name cannot be found again: its records go nowhere, and say so.
    if (control->objectName().isEmpty() && !IsPage(control)) {
        qWarning("A control without a name (%s) is named to the update queue",
                 control->metaObject()->className());
        return {};
    }
    // The nearest page ancestor gives the scope. A page itself gets its own name as scope and an
    // empty name.
    for (const QObject* o = control; o; o = o->parent()) {
        if (IsPage(o))
            return {o->objectName(), o == control ? QString() : control->objectName()};
    }
    // With no page above it, a control belongs to the window and has an empty scope.
    return {QString(), control->objectName()};
}

QObject* FindViewTarget(QObject* root, const TViewTarget& target) {
    // An empty name would match every unnamed object.
    if (!root || (target.scope.isEmpty() && target.name.isEmpty()))
        return nullptr;
    QObject* within = root;
    if (!target.scope.isEmpty()) {
        within = nullptr;
        // The scope is root itself when root is a page of that name. Otherwise it is the first
        // descendant of that name that is a page; same-named non-pages are passed over.
        if (IsPage(root) && root->objectName() == target.scope)
            within = root;
        for (QObject* page : root->findChildren<QObject*>(target.scope)) {
            if (!within && IsPage(page))
                within = page;
        }
        // An empty name asks for the page itself.
        if (!within || target.name.isEmpty())
            return within;
    } else if (root->objectName() == target.name) {
        return root;
    }
    // The first of that name that belongs to the same scope: a page's control is no window's.
    for (QObject* candidate : within->findChildren<QObject*>(target.name)) {
        if (ViewTargetOf(candidate).scope == target.scope)
            return candidate;
    }
    return nullptr;
}

std::function<QObject*(const TViewTarget&)> ViewFinder(QObject* root) {
    // The index is shared through the shared pointer, so every copy of the finder shares one
    // cache.
    struct TIndex {
        QHash<QString, QPointer<QObject>> found;
        bool built = false;
    };
    // Scope and name are joined by a newline: page "P" with control "x" gives "P\nx", and a window
    // control gives "\nx".
    const auto key = [](const TViewTarget& target) { return target.scope + u'\n' + target.name; };
    auto index = std::make_shared<TIndex>();
    return [root = QPointer<QObject>(root), index, key](const TViewTarget& target) -> QObject* {
        if (!index->built && root) {
            // One walk names every control of the window at once: a search of the whole tree for
            // each control a read fills would cost more than the read's records.
            index->built = true;
            QList<QObject*> objects{root.data()};
            objects += root->findChildren<QObject*>();
            for (QObject* object : objects) {
                // Unnamed objects are skipped, which also keeps ViewTargetOf from warning for each
                // of them.
                if (object->objectName().isEmpty())
                    continue;
                const TViewTarget named = ViewTargetOf(object);
                if (!index->found.contains(key(named))) // the first of a name, as a search finds it
                    index->found.insert(key(named), object);
            }
        }
        // A QPointer whose control was destroyed reads null and falls through to a fresh search.
        if (const auto it = index->found.constFind(key(target)); it != index->found.constEnd() && *it)
            return *it;
        // Made since, or gone and made anew.
        QObject* control = FindViewTarget(root, target);
        // A failed search is not cached, so a later record searches again.
        if (control)
            index->found.insert(key(target), control);
        return control;
    };
}

void ApplyControlText(QWidget* control, const QString& text) {
    switch (FieldKindOf(control)) {
    case TFieldKind::MaskEdit:
    case TFieldKind::Edit:
        // Masked and plain edits take the text alike.
        static_cast<QLineEdit*>(control)->setText(text); // an input mask applies as for typed input
        break;
    case TFieldKind::CheckBox:
        // Only exactly "true" checks the box; any other text unchecks it.
        static_cast<QCheckBox*>(control)->setChecked(text == QLatin1String("true"));
        break;
    case TFieldKind::RadioButton:
        // Only "true" acts; "false" leaves the radio button as it is.
        if (text == QLatin1String("true"))
            ClickEvenIfDisabled(static_cast<QRadioButton*>(control));
        break;
    case TFieldKind::Button: {
        auto* button = static_cast<QAbstractButton*>(control);
        // "Click" clicks the button; any other text sets whether it is enabled.
        if (text == QLatin1String("Click"))
            button->click();
        else
            button->setEnabled(text == QLatin1String("true"));
        break;
    }
    case TFieldKind::ComboBox:
        // A non-numeric text leaves the combo box unchanged.
        if (const auto index = DecimalNumber(text))
            SetComboIndexOrNone(static_cast<QComboBox*>(control), *index);
        break;
    case TFieldKind::Panel:
        static_cast<TPanel*>(control)->setText(text);
        break;
    case TFieldKind::Page:
        if (text == QLatin1String("Show"))
            control->show();
        break;
    case TFieldKind::Tree:
        ApplyToTree(static_cast<QTreeWidget*>(control), text);
        break;
    default:
        // The default branch can get a null control, which it ignores.
        if (!control)
            break;
        if (text == QLatin1String("Show"))
            control->show();
        else
            control->setEnabled(text == QLatin1String("true"));
        break;
    }
}

void ApplyRecord(const TOutElement& record, const TApplyContext& context) {
    switch (record.Kind) {
    case kMemoOut: {
        const auto& memo = static_cast<const TMemoOut&>(record);
        // Memo records with Show false, or with no memo, are dropped.
        if (memo.Show && context.memo)
            context.memo->appendPlainText(memo.Text);
        break;
    }
    case kControlOut: {
        const auto& out = static_cast<const TControlOut&>(record);
        QWidget* control = Found<QWidget>(context, out.Control);
        if (!control)
            break;
        ApplyControlText(control, out.Text);
        // panelValue runs after the text is applied, so it sees the new value.
        if (out.PanelValue && context.panelValue)
            context.panelValue(control);
        break;
    }
    case kCompOut: {
        const auto& out = static_cast<const TCompOut&>(record);
        if (auto* item = Found<QAction>(context, out.Item))
            item->setEnabled(out.Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        break;
    }
    case kTriSliderOut: {
        const auto& out = static_cast<const TTriSliderOut&>(record);
        if (QWidget* slider = Found<QWidget>(context, out.Slider); slider && context.sliderRule)
            context.sliderRule(slider, out.Value, out.Text);
        break;
    }
    case kMsgOut: {
        const auto& out = static_cast<const TMsgOut&>(record);
        // When set, the callback replaces the box entirely.
        if (context.messageBox) {
            context.messageBox(out.Text);
            break;
        }
        // Titled like the window it belongs to.
        const QString title =
            context.dialogParent ? context.dialogParent->window()->windowTitle() : QString();
        QMessageBox box(QMessageBox::Information, title, out.Text, QMessageBox::Ok, context.dialogParent);
        // exec blocks in a nested event loop until the box is closed.
        box.exec();
        break;
    }
    case kRefusalOut: {
        const auto& out = static_cast<const TRefusalOut&>(record);
        if (context.refusal) {
            context.refusal(out.Caption, out.Text);
            break;
        }
        QMessageBox box(QMessageBox::Warning, out.Caption, out.Text, QMessageBox::Ok, context.dialogParent);
        box.exec();
        break;
    }
    case kStatusOut: {
        const auto& out = static_cast<const TStatusOut&>(record);
        if (auto* panel = Found<QLabel>(context, out.Panel))
            panel->setText(out.Text);
        break;
    }
    case kGridOut: {
        const auto& out = static_cast<const TOutStringGrid&>(record);
        auto* grid = Found<QTableWidget>(context, out.Grid);
        // A column outside the grid drops the record.
        if (!grid || out.Column < 0 || out.Column >= grid->columnCount())
            break;
        // Row 0 is the fixed header row, which Qt keeps apart from the cells.
        if (out.Row == 0) {
            grid->setHorizontalHeaderItem(out.Column, new QTableWidgetItem(out.Text));
            break;
        }
        // Record row 1 is table row 0.
        const int row = out.Row - 1;
        if (row < 0 || row >= grid->rowCount())
            break;
        // An existing cell item is reused rather than replaced.
        if (QTableWidgetItem* item = grid->item(row, out.Column))
            item->setText(out.Text);
        else
            grid->setItem(row, out.Column, new QTableWidgetItem(out.Text));
        break;
    }
    case kColorOut: {
        // Colour records share TControlOut's layout.
        const auto& out = static_cast<const TControlOut&>(record);
        SetStatusColour(Found<QWidget>(context, out.Control), out.Colour);
        break;
    }
    default:
        break;
    }
}

TDrainTarget WindowDrainTarget(TApplyContext context) {
    TDrainTarget target;
    // Without a memo, logLines stays unset.
    if (context.memo) {
        QPlainTextEdit* memo = context.memo;
        target.logLines = [memo](const QStringList& lines) { memo->appendPlainText(lines.join(u'\n')); };
    }
    // The context moves into the lambda and travels with every copy of the apply callback.
    target.apply = [context = std::move(context)](const TOutElement& record) {
        ApplyRecord(record, context);
    };
    return target;
}
