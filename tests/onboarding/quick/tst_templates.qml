import QtQuick
import QtTest
import Velmo.Onboarding
import OnboardingTest

// The template chooser's pages as a user meets them: the recommended page,
// the gallery's cards two to a row, the detail page and the waitlist sheet.
Item {
    id: root
    width: 620
    height: 700

    Component {
        id: selectionComponent
        TemplateSelectionView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "Templates"
        when: windowShown

        function make(galleryByDefault, count) {
            const chooser = Fixture.chooser(galleryByDefault, count)
            const view = createTemporaryObject(selectionComponent, root, { chooser: chooser })
            verify(view)
            return view
        }

        function cardsOf(view) {
            const cards = []
            for (const id of ["sales", "velmo-media", "studio", "ops", "lab"]) {
                const card = findChild(view, "templateCard_" + id)
                if (card)
                    cards.push(card)
            }
            return cards
        }

        function test_recommendedPageChoosesAtOnce() {
            const view = make(false, 5)
            verify(findChild(view, "recommendedPage"))
            compare(findChild(view, "recommendedName").text, "Media House")
            compare(findChild(view, "recommendedCounts").text, "3 departments \u00b7 9 agents")
            const chosen = []
            view.chooser.templateChosen.connect(id => chosen.push(id))
            mouseClick(findChild(view, "recommendedCard"))
            compare(chosen, ["velmo-media"])
            compare(view.chooser.pageName, "recommended")
        }

        function test_oneTemplateOffersNoBrowsing() {
            const view = make(false, 1)
            compare(findChild(view, "recommendedName").text, "Sales Desk")
            verify(!findChild(view, "browseAllButton").visible)
        }

        function test_browseAllAndBack() {
            const view = make(false, 5)
            const browse = findChild(view, "browseAllButton")
            verify(browse.visible)
            mouseClick(browse)
            compare(view.chooser.pageName, "gallery")
            tryVerify(() => findChild(view, "galleryBackButton") !== null)
            const back = findChild(view, "galleryBackButton")
            verify(back.visible)
            mouseClick(back)
            compare(view.chooser.pageName, "recommended")
        }

        function test_galleryTwoToARowWithALoneLastCard() {
            const view = make(true, 5)
            verify(!findChild(view, "galleryBackButton").visible)
            tryCompare(view.chooser.cards, "count", 5)
            tryVerify(() => cardsOf(view).length === 5)
            const cards = cardsOf(view)
            tryVerify(() => cards[0].width > 0)
            fuzzyCompare(cards[0].width, cards[1].width, 1)
            compare(cards[0].y, cards[1].y)
            verify(cards[2].y > cards[0].y)
            verify(cards[4].y > cards[2].y)
            // The lone card keeps half the width, on the left.
            fuzzyCompare(cards[4].width, cards[0].width, 1)
            compare(cards[4].x, cards[0].x)
        }

        function test_cardShowsBadgeAndAtMostFourTags() {
            const view = make(true, 3)
            tryVerify(() => cardsOf(view).length === 3)
            const sales = findChild(view, "templateCard_sales")
            compare(findChild(sales, "cardBadge").children[0].text, "1 dept")
            const tags = findChild(sales, "cardTags")
            let chips = 0
            for (let i = 0; i < tags.children.length; ++i)
                if (tags.children[i].text !== undefined)
                    ++chips
            compare(chips, 4)
            const studio = findChild(view, "templateCard_studio")
            compare(findChild(studio, "cardBadge").children[0].text, "Coming Soon")
            compare(studio.opacity, 0.9)
        }

        function test_cardOpensDetailWithCountsAndDepartments() {
            const view = make(true, 3)
            tryVerify(() => findChild(view, "templateCard_velmo-media") !== null)
            mouseClick(findChild(view, "templateCard_velmo-media"))
            compare(view.chooser.pageName, "detail")
            tryVerify(() => findChild(view, "detailName") !== null)
            compare(findChild(view, "detailName").text, "Media House")
            compare(findChild(view, "detailAuthor").text, "by Velmo")
            verify(findChild(view, "detailCounts").visible)
            compare(findChild(view, "departmentList").count, 3)
            const chosen = []
            view.chooser.templateChosen.connect(id => chosen.push(id))
            mouseClick(findChild(view, "useTemplateButton"))
            compare(chosen, ["velmo-media"])
            mouseClick(findChild(view, "detailBackButton"))
            compare(view.chooser.pageName, "gallery")
        }

        function test_comingSoonCardOpensWaitlistNamingIt() {
            const view = make(true, 3)
            tryVerify(() => findChild(view, "templateCard_studio") !== null)
            mouseClick(findChild(view, "templateCard_studio"))
            compare(view.chooser.pageName, "gallery")
            verify(findChild(view, "waitlistOverlay").visible)
            tryVerify(() => findChild(view, "waitlistDescription") !== null)
            verify(findChild(view, "waitlistDescription").text.startsWith("Game Studio is coming soon."))
            mouseClick(findChild(view, "waitlistCancelButton"))
            tryVerify(() => !findChild(view, "waitlistOverlay").visible)
            compare(view.chooser.pageName, "gallery")
            verify(findChild(view, "templateCard_sales"))
        }
    }
}
