/*
 * Keeps a window's message table and fits it to the language file: each line's name is a key in
 * the owner's section, and a non-empty value there replaces the text after "=". Every change to
 * the list calls OnMsgListChange, which applies the file again unless an update is already
 * running. Lookups go either by name, without regard to case, or by line index.
 */
#include "lang/TsmlMsgLangRes.h"

namespace velkor {

void TsmlMsgList::Add(const QString& line) {
    lines_.append(line);
    Changed();
}

void TsmlMsgList::Put(int index, const QString& line) {
    lines_[index] = line;
    Changed();
}

void TsmlMsgList::Assign(const QStringList& lines) {
    lines_ = lines;
    Changed();
}

int TsmlMsgList::IndexOfName(QStringView name) const {
    for (int i = 0; i < Count(); ++i) {
        const qsizetype eq = lines_[i].indexOf(u'=');
        // Only the text before the first "=" is compared, so "Str0=a=b" is named "Str0"; a line
        // without "=" never matches.
        if (eq >= 0 && QStringView(lines_[i]).first(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

TsmlMsgLangRes::TsmlMsgLangRes(QObject* owner) : TsmlLangRes(owner) {
    msgList_.SetOnChange([this] { OnMsgListChange(); });
}

// The handler captures this, so it is cleared before the component goes away.
TsmlMsgLangRes::~TsmlMsgLangRes() { msgList_.SetOnChange({}); }

void TsmlMsgLangRes::OnMsgListChange() {
    if (!updating_) UpdateLangRes();
}

QString TsmlMsgLangRes::GetResString(QStringView key) const {
    const int i = msgList_.IndexOfName(key);
    // For example, "Str0=No Drive" gives "No Drive".
    return i < 0 ? QString() : msgList_[i].mid(msgList_[i].indexOf(u'=') + 1);
}

QString TsmlMsgLangRes::GetResString(int index) const {
    if (index < 0 || index >= msgList_.Count()) return {};
    const QString& line = msgList_[index];
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.mid(eq + 1);
}

void TsmlMsgLangRes::DoUpdateLangRes() {
    // The table's own rewrites must not start another application.
    updating_ = true;
    // The guard resets updating_ even when a write-back throws, so later list changes still apply
    // the file.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{updating_};
    for (int i = 0; i < msgList_.Count(); ++i) {
        // A copy, since Put below replaces this line.
        const QString line = msgList_[i];
        const qsizetype eq = line.indexOf(u'=');
        // A line starting with "=" has an empty name and is skipped like a line without one.
        if (eq <= 0) continue;  // a line without a name has no key
        const QString name = line.left(eq);
        const QString value = RegisterKeyValueToFile(name, line.mid(eq + 1));
        // Each Put calls the change handler, which updating_ turns into a no-op.
        if (!value.isEmpty()) msgList_.Put(i, name + u'=' + value);
    }
}

}  // namespace velkor
