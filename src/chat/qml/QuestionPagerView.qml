import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Chat

// The agent's questions, one card at a time: progress, the options with an
// "Other" answer of the user's own, Back, Next and Submit All. Escape on the
// first card closes it.
FocusScope {
    id: view

    property alias questions: pager.questions
    readonly property alias pager: pager
    readonly property alias customField: customField

    signal submitted(var answers)
    signal dismissed()

    // The tallest a card grows before it scrolls, and the most the whole view
    // may take (the panel's height): the card gives way so the rest stays shown.
    property real maxCardHeight: 500
    property real maxHeight: Infinity
    readonly property real cardLimit: Math.max(0, Math.min(maxCardHeight, maxHeight - 32 - 3 * content.spacing
        - headerRow.implicitHeight - progressRow.implicitHeight - buttonRow.implicitHeight))

    implicitHeight: content.implicitHeight + 32

    QuestionPager {
        id: pager
        onSubmitted: (answers) => view.submitted(answers)
        onDismissed: view.dismissed()
        onCustomFieldFocusRequested: focusTimer.restart()
        onCurrentChanged: cardFocusTimer.restart()
    }
    Timer { id: focusTimer; interval: 100; onTriggered: customField.forceActiveFocus() }
    Timer { id: cardFocusTimer; interval: 100; running: view.visible; onTriggered: card.forceActiveFocus() }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.078, 0.086, 0.118, 0.9)
        border.color: Qt.rgba(1, 1, 1, 0.1)
        radius: 16
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; height: 16; color: parent.color }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            id: headerRow
            Layout.fillWidth: true
            Icon { name: "questionmark.circle.fill"; color: Theme.accent; size: Theme.iconMedium }
            PlainLabel { text: "AI has some questions"; font: Theme.headline; Layout.fillWidth: true }
            PlainButton {
                objectName: "closeQuestions"
                iconName: "xmark.circle.fill"
                iconColor: Theme.textSecondary
                onClicked: view.dismissed()
            }
        }

        Row {
            id: progressRow
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: pager.questionCount
                Rectangle {
                    required property int index
                    width: (content.width - 4 * (pager.questionCount - 1)) / Math.max(1, pager.questionCount)
                    height: 4
                    radius: 2
                    color: index <= pager.currentIndex ? Theme.accent : Qt.rgba(1, 1, 1, 0.2)
                }
            }
        }

        // At most `cardLimit` high: a longer card scrolls inside, so the row below stays in reach.
        FocusScope {
            id: card
            objectName: "questionCard"
            readonly property alias flickable: cardFlick
            visible: pager.hasCurrent
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(cardColumn.implicitHeight, view.cardLimit)
            Keys.onPressed: (event) => { event.accepted = pager.handleKey(event.key, customField.activeFocus) }

            Flickable {
                id: cardFlick
                anchors.fill: parent
                contentWidth: width
                contentHeight: cardColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Scrolls just enough to show a row the keys moved to.
                function reveal(item) {
                    const top = item.mapToItem(cardColumn, 0, 0).y
                    if (top < contentY)
                        contentY = top
                    else if (top + item.height > contentY + height)
                        contentY = top + item.height - height
                }
                ScrollBar.vertical: ScrollBar { policy: cardFlick.contentHeight > cardFlick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

                ColumnLayout {
                    id: cardColumn
                    width: cardFlick.width
                    spacing: 8

                    Badge {
                        text: pager.header
                        textColor: Theme.accent
                        font: Theme.fontCaptionEmphasized
                    }
                    PlainLabel {
                        text: pager.questionText
                        font: Theme.subheadline
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Repeater {
                        model: pager
                        QuestionOptionRow {
                            required property int index
                            required property string label
                            required property string description
                            required property bool isSelected
                            required property bool isFocused
                            Layout.fillWidth: true
                            optionLabel: label
                            optionDescription: description
                            selected: isSelected
                            focusedRow: isFocused
                            multiSelect: pager.multiSelect
                            onClicked: pager.selectOption(index)
                            onFocusedRowChanged: if (focusedRow) cardFlick.reveal(this)
                        }
                    }
                    QuestionOptionRow {
                        objectName: "otherOption"
                        Layout.fillWidth: true
                        optionLabel: "Other"
                        optionDescription: "Enter a custom answer"
                        selected: pager.showCustomInput
                        focusedRow: pager.otherFocused
                        multiSelect: pager.multiSelect
                        onClicked: pager.toggleOther()
                        onFocusedRowChanged: if (focusedRow) cardFlick.reveal(this)
                    }
                    TextField {
                        id: customField
                        objectName: "customAnswerField"
                        visible: pager.showCustomInput
                        Layout.fillWidth: true
                        placeholderText: "Type your answer..."
                        color: Qt.rgba(1, 1, 1, 0.95)
                        text: pager.customInput
                        onTextEdited: pager.customInput = text
                        onAccepted: pager.submitCustomAnswer()
                        background: Rectangle {
                            radius: 8
                            color: Qt.rgba(0.118, 0.133, 0.188, 1)
                            border.color: Theme.accent
                        }
                    }
                }
            }
        }

        RowLayout {
            id: buttonRow
            Layout.fillWidth: true
            PlainButton {
                objectName: "backButton"
                visible: pager.currentIndex >= 1
                text: "Back"
                iconName: "chevron.left"
                textColor: Theme.textSecondary
                onClicked: pager.back()
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "nextButton"
                visible: !pager.isLast
                enabled: pager.canGoNext
                opacity: 1
                text: "Next"
                textColor: "white"
                fill: Theme.accent
                leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                onClicked: pager.next()
            }
            PlainButton {
                objectName: "submitAllButton"
                visible: pager.isLast
                enabled: pager.allQuestionsAnswered
                opacity: 1
                text: "Submit All"
                textColor: "white"
                fill: pager.allQuestionsAnswered ? Theme.accent : Qt.rgba(1, 1, 1, 0.3)
                leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                Layout.minimumWidth: 100
                onClicked: pager.submitAll()
            }
        }
    }
}
