import QtQuick
import QtQuick.Layouts
import Velmo.Theme
import Velmo.Controls
import Velmo.Settings

// The Layout tab: where the floating panels go and how they look.
SettingsForm {
    id: tab

    required property SettingsViewModel viewModel

    SettingsSection {
        header: "Panel Layout"
        footer: "Controls the height and positioning of the chat and project panels."

        SettingsChoice {
            objectName: "layoutPicker"
            title: "Panel Layout"
            options: tab.viewModel.panelLayoutOptions
            current: tab.viewModel.panelLayout
            onChosen: value => tab.viewModel.panelLayout = value
        }
        DescriptionRow {
            objectName: "layoutDescription"
            symbol: "rectangle.split.2x1"
            symbolColor: Theme.info
            text: tab.viewModel.panelLayoutDescription
        }
    }

    SettingsSection {
        header: "Panel Style"
        footer: "Controls the visual appearance and transparency of the panels."

        SettingsChoice {
            objectName: "stylePicker"
            title: "Style"
            options: tab.viewModel.layoutStyleOptions
            current: tab.viewModel.layoutStyle
            onChosen: value => tab.viewModel.layoutStyle = value
        }
        DescriptionRow {
            objectName: "styleDescription"
            symbol: tab.viewModel.layoutStyleSymbol
            symbolColor: tab.viewModel.layoutStyleSymbolColor
            text: tab.viewModel.layoutStyleDescription
        }
    }

    Item { Layout.preferredHeight: 8 }
}
