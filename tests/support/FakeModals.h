#pragma once
// A scripted Modals: records every message, error and dialog, answers the file
// dialog from a queue (nothing queued: the user cancels), and never blocks.

#include "common/Modals.h"

#include <QStringList>
#include <deque>

class FakeModals : public common::Modals {
public:
    struct Shown {
        enum Kind { Message, Error, FileDialog, Question } kind;
        QString text; // the message, or for the dialog its name filter
    };

    std::vector<Shown> shown;
    std::deque<QString> fileAnswers; // a null QString cancels
    QStringList dialogStartNames;    // what each dialog was handed as the current name
    QWidget* lastParent = nullptr;   // the window the last box or dialog was shown over

    void message(QWidget* parent, const QString& text) override {
        lastParent = parent;
        shown.push_back({Shown::Message, text});
    }
    void error(QWidget* parent, const QString& text) override {
        lastParent = parent;
        shown.push_back({Shown::Error, text});
    }
    // An offer is shown as an error with a way on; offerAnswers answers it (nothing
    // queued: Close), and offered keeps the ways offered.
    std::deque<bool> offerAnswers;
    QStringList offered;
    bool offer(QWidget* parent, const QString& text, const QString& action) override {
        lastParent = parent;
        shown.push_back({Shown::Error, text});
        offered << action;
        const bool taken = !offerAnswers.empty() && offerAnswers.front();
        if (!offerAnswers.empty())
            offerAnswers.pop_front();
        return taken;
    }
    std::optional<QString> chooseOpenFile(QWidget* parent, const QString& filter,
                                          const QString& current) override {
        lastParent = parent;
        shown.push_back({Shown::FileDialog, filter});
        dialogStartNames << current;
        const QString answer = fileAnswers.empty() ? QString() : fileAnswers.front();
        if (!fileAnswers.empty())
            fileAnswers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return std::make_optional(answer);
    }

    std::deque<SaveChoice> saveAnswers; // nothing queued: the user cancels
    int questions = 0;                  // how often askToSave was asked
    // The path chosen (a null QString cancels) and the filter chosen with it (the
    // first of the dialog's when null).
    std::deque<SavePlace> saveFileAnswers;

    SaveChoice askToSave(QWidget* parent, const QString& text) override {
        lastParent = parent;
        ++questions;
        shown.push_back({Shown::Question, text});
        const SaveChoice answer = saveAnswers.empty() ? SaveChoice::Cancel : saveAnswers.front();
        if (!saveAnswers.empty())
            saveAnswers.pop_front();
        return answer;
    }
    std::optional<SavePlace> chooseSaveFile(QWidget* parent, const QString& filter,
                                            const QString&) override {
        lastParent = parent;
        shown.push_back({Shown::FileDialog, filter});
        SavePlace answer = saveFileAnswers.empty() ? SavePlace{} : saveFileAnswers.front();
        if (!saveFileAnswers.empty())
            saveFileAnswers.pop_front();
        if (answer.path.isNull())
            return std::nullopt;
        if (answer.filter.isNull())
            answer.filter = filter.section(QStringLiteral(";;"), 0, 0);
        return answer;
    }

    QStringList messages() const { return texts(Shown::Message); }
    QStringList errors() const { return texts(Shown::Error); }
    void clear() { shown.clear(); }

private:
    QStringList texts(Shown::Kind kind) const {
        QStringList result;
        for (const auto& s : shown)
            if (s.kind == kind)
                result << s.text;
        return result;
    }
};
