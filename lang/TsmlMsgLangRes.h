// A window's message table: lines "name=text" ("Str0=No Drive Detected!") with the English
// defaults, whose texts the language file's keys of the same names replace.
#pragma once

#include "lang/TsmlLangRes.h"

#include <QStringList>

#include <functional>

namespace velkor {

// An ordered, unsorted list of lines; names compare without regard to letter case. Every change
// calls the change handler once.
class TsmlMsgList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const QString& operator[](int index) const { return lines_[index]; }
    const QStringList& Lines() const { return lines_; }

    void Add(const QString& line);
    void Put(int index, const QString& line);
    void Assign(const QStringList& lines);
    // The index of the first line whose name (the text before its first "=") is name, or -1.
    int IndexOfName(QStringView name) const;

    void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    void Changed() {
        if (onChange_) onChange_();
    }

    QStringList lines_;
    std::function<void()> onChange_;
};

class TsmlMsgLangRes : public TsmlLangRes {
    Q_OBJECT

public:
    explicit TsmlMsgLangRes(QObject* owner);
    ~TsmlMsgLangRes() override;

    // Changing the table while active applies the language file again.
    TsmlMsgList& MsgList() { return msgList_; }
    const TsmlMsgList& MsgList() const { return msgList_; }
    void SetMsgList(const QStringList& lines) { msgList_.Assign(lines); }

    // The text of the first line named key (without regard to case); "" when there is none.
    QString GetResString(QStringView key) const;
    // The text after line index's first "=" (the whole line without one); "" out of range.
    QString GetResString(int index) const;

protected:
    void DoUpdateLangRes() override;

private:
    void OnMsgListChange();

    TsmlMsgList msgList_;
    bool updating_ = false;
};

}  // namespace velkor
