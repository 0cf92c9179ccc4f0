import QtQuick
import QtTest
import Velmo.Shell
import Velmo.Theme
import ProjectPanelTest

Item {
    id: root
    width: 360
    height: 640
    visible: true

    Component {
        id: panelComponent
        RightProjectPanel {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "RightProjectPanel"
        when: windowShown

        function init() {
            Fixture.reset()
        }

        function makePanel() {
            const panel = createTemporaryObject(panelComponent, root, { environment: Fixture.environment })
            verify(panel)
            return panel
        }

        function child(panel, name) {
            const item = findChild(panel, name)
            verify(item, name)
            return item
        }

        // Whether the named item is not shown: hidden, or not made at all.
        function notShown(panel, name) {
            const item = findChild(panel, name)
            return !item || !item.visible
        }

        function openSelector(panel) {
            const bootstrap = child(panel, "bootstrapButton")
            tryVerify(() => bootstrap.visible)
            mouseClick(bootstrap)
            const overlay = child(panel, "templateSelectorOverlay")
            tryCompare(overlay, "opacity", 1)
            return overlay
        }

        function test_withoutFolderOnlyThePlaceholderShows() {
            const panel = makePanel()
            verify(child(panel, "selectFolderButton").visible)
            verify(child(panel, "hidePanelButton").visible)
            verify(!child(panel, "changeFolderButton").visible)
            verify(notShown(panel, "projectSectionHeader"))
            verify(notShown(panel, "organizationSectionHeader"))
            verify(!child(panel, "bootstrapCard").visible)
        }

        function test_theSectionsComeWhenAFolderOpens() {
            const panel = makePanel()
            verify(notShown(panel, "projectSectionHeader"))
            Fixture.openProject()
            tryVerify(() => !notShown(panel, "projectSectionHeader"))
            verify(child(panel, "projectSectionContent").visible)
            verify(!child(panel, "selectFolderButton").visible)
        }

        function test_folderWithoutOrganizationOffersTheBootstrapCard() {
            Fixture.openProject()
            const panel = makePanel()
            verify(child(panel, "changeFolderButton").visible)
            verify(!child(panel, "selectFolderButton").visible)
            verify(child(panel, "projectSectionHeader").visible)
            verify(!child(panel, "organizationSectionHeader").visible)
            const card = child(panel, "bootstrapCard")
            verify(card.visible)
            // Slid in to rest on the content area's bottom edge.
            tryCompare(card, "y", card.parent.height - card.height)
        }

        function test_sectionsCollapseAndKeepTheirHeadersAtTheTop() {
            Fixture.addOwnOrganization()
            Fixture.openProject()
            const panel = makePanel()
            verify(!child(panel, "bootstrapCard").visible)
            const organizationHeader = child(panel, "organizationSectionHeader")
            const organizationContent = child(panel, "organizationSectionContent")
            const projectHeader = child(panel, "projectSectionHeader")
            const projectContent = child(panel, "projectSectionContent")
            verify(organizationHeader.visible)
            verify(organizationContent.visible)
            verify(organizationContent.height <= 300)
            verify(projectContent.visible)

            mouseClick(organizationHeader)
            verify(!organizationContent.visible)
            verify(!panel.panelModel.organizationExpanded)
            // The organization's header, then its divider, then PROJECT.
            const closedTop = organizationHeader.height + 1
            tryCompare(projectHeader, "y", closedTop)

            mouseClick(projectHeader)
            verify(!projectContent.visible)
            verify(projectHeader.visible)
            tryVerify(() => !isPolishScheduled(projectHeader.parent))
            compare(projectHeader.y, closedTop)

            mouseClick(organizationHeader)
            verify(organizationContent.visible)
            tryVerify(() => projectHeader.y > closedTop)
        }

        function test_hideButtonPostsTheToggleEachTime() {
            const panel = makePanel()
            const before = Fixture.toggleCount
            mouseClick(child(panel, "hidePanelButton"))
            mouseClick(child(panel, "hidePanelButton"))
            compare(Fixture.toggleCount, before + 2)
        }

        // Opens the selector and the detail page of one template through its gallery card.
        function openDetail(panel, templateId) {
            const overlay = openSelector(panel)
            const card = child(panel, "templateCard_" + templateId)
            tryVerify(() => card.width > 0)
            mouseClick(card)
            tryCompare(panel.panelModel.chooser, "pageName", "detail")
            return overlay
        }

        function test_selectorOpensOnTheGalleryAndAppliesTheChosenTemplate() {
            Fixture.addTemplate("starter", "Starter")
            Fixture.addTemplate("agency", "Agency")
            Fixture.openProject()
            const panel = makePanel()
            const overlay = openSelector(panel)
            compare(panel.panelModel.chooser.pageName, "gallery")
            verify(!child(panel, "galleryBackButton").visible)
            verify(child(panel, "templateCard_agency"))

            openDetail(panel, "starter")
            compare(child(panel, "detailName").text, "Starter")
            verify(!Fixture.projectHas(".velmo"))
            mouseClick(child(panel, "useTemplateButton"))

            tryCompare(overlay, "visible", false)
            verify(Fixture.projectHas(".velmo/organization/general/_agents.md"))
            verify(Fixture.projectHas(".velmo/config.json"))
            verify(child(panel, "organizationSectionHeader").visible)
            tryCompare(child(panel, "bootstrapCard"), "visible", false)
            verify(!child(panel, "bootstrapError").visible)
        }

        function test_comingSoonCardOpensTheWaitlistAndAppliesNothing() {
            Fixture.addTemplate("later", "Later", true)
            Fixture.openProject()
            const panel = makePanel()
            openSelector(panel)
            const card = child(panel, "templateCard_later")
            tryVerify(() => card.width > 0)
            mouseClick(card)
            tryVerify(() => child(panel, "waitlistOverlay").visible)
            compare(panel.panelModel.chooser.pageName, "gallery")
            mouseClick(child(panel, "waitlistCancelButton"))
            tryVerify(() => !child(panel, "waitlistOverlay").visible)
            verify(panel.panelModel.showingTemplateSelector)
            verify(!Fixture.projectHas(".velmo"))
        }

        // Under each style the chooser and its detail page lie on a scrim that
        // covers the panel's content and lets almost nothing under it through.
        function test_overlayHidesThePanelUnderItInEveryStyle() {
            Fixture.addTemplate("starter", "Starter")
            Fixture.openProject()
            for (let style = 0; style < 6; ++style) {
                Theme.layoutStyle = style
                const panel = makePanel()
                const overlay = openDetail(panel, "starter")
                const scrim = child(panel, "templateSelectorScrim")
                const drawnAlpha = scrim.color.a * scrim.opacity * overlay.opacity
                verify(Qt.colorEqual(scrim.color, Theme.overlayBackdrop), "style " + style)
                verify(drawnAlpha >= 0.95, "style " + style + ": alpha " + drawnAlpha)
                const content = overlay.parent
                const covered = scrim.mapToItem(content, 0, 0, scrim.width, scrim.height)
                compare(Qt.rect(covered.x, covered.y, covered.width, covered.height), Qt.rect(0, 0, content.width, content.height))
                const name = child(panel, "detailName")
                verify(name.visible && name.text === "Starter")
            }
            Theme.layoutStyle = 0
        }

        function test_scrimAndCloseButtonApplyNothing() {
            Fixture.addTemplate("starter", "Starter")
            Fixture.openProject()
            const panel = makePanel()
            let overlay = openSelector(panel)
            mouseClick(child(panel, "closeTemplateSelectorButton"))
            tryCompare(overlay, "visible", false)

            overlay = openSelector(panel)
            mouseClick(child(panel, "templateSelectorScrim"), 4, 4)
            tryCompare(overlay, "visible", false)
            verify(!Fixture.projectHas(".velmo"))
            verify(child(panel, "bootstrapCard").visible)
        }

        function test_withoutTemplatesTheGalleryIsEmpty() {
            Fixture.openProject()
            const panel = makePanel()
            openSelector(panel)
            compare(panel.panelModel.chooser.pageName, "gallery")
            compare(panel.panelModel.chooser.templateCount, 0)
            compare(child(panel, "galleryGrid").children.length, 1) // the repeater alone
        }

        function test_aFailedBootstrapIsShownOnTheCard() {
            Fixture.addTemplate("starter", "Starter")
            Fixture.openProject()
            const panel = makePanel()
            const overlay = openDetail(panel, "starter")
            Fixture.removeTemplateFiles("starter")
            mouseClick(child(panel, "useTemplateButton"))

            tryCompare(overlay, "visible", false)
            const error = child(panel, "bootstrapError")
            verify(error.visible)
            compare(error.text, "Could not bootstrap Velmo: the template could not be copied into the project folder.")
            verify(child(panel, "bootstrapCard").visible)
            verify(!child(panel, "organizationSectionHeader").visible)
        }
    }
}
