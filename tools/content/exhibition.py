"""The Quillmoor Tapestry: the words of the sample exhibition.

Every text the content files carry is written here once; the generators turn it
into trail texts, narrations, pictures and graphs.
"""

EXHIBITION = "The Quillmoor Tapestry"

# The tapestry: 24 panels hung in one long strip, left to right, stitched by the
# Quillmoor Stitchers' Circle between 1992 and 1999. `scene` picks the picture
# the panel generator draws; `caption` is the line stitched across its sky.
PANELS = [
    dict(
        n=0, title="The Moor Before Memory", scene="moor",
        caption="HERE THE QUILL RISES ON THE HIGH MOOR",
        stitcher="Margaret Ellery", date="March 1992",
        summary="Before anyone lived here, the River Quill rose in the peat of the high moor.",
        info="The tapestry opens on an empty land. Purple heather rolls away under a pale dawn, "
             "and a thin thread of blue water slips out of the peat to become the River Quill. "
             "Curlews and a single hare are the only living things. Margaret Ellery used more than "
             "forty shades of wool for the heather alone, couching the hills in long, loose stitches "
             "so that they seem to move when you walk past.",
    ),
    dict(
        n=1, title="The Ford at Quill Water", scene="ford",
        caption="THE FIRST FOLK CROSS THE QUILL WITH THEIR CATTLE",
        stitcher="Joan Pettigrew", date="June 1992",
        summary="The first families drive their cattle across the shallow ford.",
        info="Around three thousand years ago a group of families came down from the hills and found "
             "the one place where the Quill runs shallow over gravel. The ford gave the town its first "
             "name, Quill Water. Joan Pettigrew stitched the wading cattle knee-deep in rows of split "
             "stitch, and hid a small dog swimming behind the last cow.",
    ),
    dict(
        n=2, title="Raising the First Longhouses", scene="longhouses",
        caption="HERE THEY RAISE THE LONGHOUSES ABOVE THE FORD",
        stitcher="Ruth Halloran", date="October 1992",
        summary="Neighbours raise the timber longhouses of the first settlement.",
        info="On the dry ground above the ford, neighbours work together to raise long timber halls "
             "thatched with reed from the river. Smoke rises from the first hearths. Ruth Halloran "
             "based the houses on the post holes that archaeologists found beneath Mill Lane in 1971, "
             "and gave each roof a different pattern of thatch.",
    ),
    dict(
        n=3, title="St Wenna's Chapel on the Knoll", scene="chapel",
        caption="HERE WENNA BUILDS HER CHAPEL ON THE KNOLL",
        stitcher="Dorothy Kemble", date="February 1993",
        summary="Wenna, a travelling healer, builds a stone chapel on the knoll.",
        info="Legend says that Wenna, a healer who travelled the moor roads, stopped at Quill Water and "
             "cured a shepherd's child with water from the spring on the knoll. The people built her a "
             "small stone chapel there, the first stone building in the valley. Its bell tower is still "
             "part of the parish church today. Dorothy Kemble stitched the chapel stone by stone in grey "
             "and weld-yellow wool.",
    ),
    dict(
        n=4, title="Shepherds of the High Moor", scene="sheep",
        caption="THE SHEPHERDS DRIVE THEIR FLOCKS TO SUMMER GRAZING",
        stitcher="Ann Fairweather", date="May 1993",
        summary="Shepherds and their dogs drive the flocks up to summer grazing.",
        info="For six hundred years Quillmoor lived on wool. Every spring the shepherds drove their flocks "
             "up the drove roads to the summer grazing on the high moor, and brought them down again for "
             "shearing at midsummer. Ann Fairweather worked each sheep in raised French knots so that the "
             "fleeces stand out from the linen. Count them: there are fourteen.",
    ),
    dict(
        n=5, title="The Charter Fair of 1287", scene="fair",
        caption="HERE THE KING GRANTS A FAIR TO QUILLMOOR",
        stitcher="Edith Marr", date="September 1993",
        summary="The royal charter brings the first great wool fair to Quillmoor.",
        info="In 1287 the king granted Quillmoor a charter to hold a fair every August. Merchants came from "
             "as far as Flanders to buy the valley's wool, and the town grew rich. Edith Marr filled the "
             "panel with striped market stalls, shoppers and a juggler, and stitched the charter's "
             "red wax seal in the corner as a perfect satin-stitch circle.",
    ),
    dict(
        n=6, title="The Fulling Mill on the Quill", scene="mill",
        caption="HERE THE WATER TURNS THE FULLING WHEEL",
        stitcher="Susan Okafor", date="January 1994",
        summary="A waterwheel drives the hammers that thicken the woven cloth.",
        info="The first fulling mill was built where the Quill drops over a ledge of rock. Its great wheel "
             "drove wooden hammers that pounded the woven cloth in water and clay until it was thick and "
             "warm. Susan Okafor stitched the wheel in spiralling stem stitch so that it seems to turn, and "
             "the mill race in every blue the dyers could give her.",
    ),
    dict(
        n=7, title="Wool Boats Bound for the Coast", scene="boats",
        caption="THE WOOL BOATS SAIL DOWN THE QUILL TO THE SEA",
        stitcher="Brenda Whitlock", date="April 1994",
        summary="Flat-bottomed boats carry the bales of wool downriver to the sea.",
        info="Before there were good roads, Quillmoor's wool went to market by water. Flat-bottomed boats "
             "with square sails carried the bales forty miles down the Quill to the port at Saltmouth, "
             "where ships waited to cross the sea. Brenda Whitlock, whose grandfather was a bargeman, "
             "stitched the boatmen's names on the bales in tiny letters.",
    ),
    dict(
        n=8, title="The Great Flood of 1351", scene="flood",
        caption="HERE THE QUILL RISES AND THE LOW TOWN IS LOST",
        stitcher="Patricia Lund", date="August 1994",
        summary="After weeks of rain the river floods the low town by the ford.",
        info="In the wet summer of 1351 the Quill burst its banks and swept away the houses of the low town "
             "by the ford. The townspeople carried what they could up to St Wenna's knoll and rebuilt their "
             "homes on higher ground. Patricia Lund let the blue water spill over the lower border of the "
             "panel, the only place where the tapestry breaks its own frame.",
    ),
    dict(
        n=9, title="The Woad Dyers of Bluegate", scene="dyers",
        caption="HERE THE DYERS TURN THE WOOL TO BLUE",
        stitcher="Helen Asquith", date="December 1994",
        summary="In Bluegate the dyers steep the wool in vats of woad.",
        info="The street called Bluegate took its name from the dyers who worked there. They steeped wool in "
             "vats of fermented woad, and when the wool was lifted into the air it turned from yellow-green "
             "to deep blue before their eyes. The smell was famous for miles. Helen Asquith dyed the wool "
             "for this panel herself, with woad grown in her own garden.",
    ),
    dict(
        n=10, title="The Bridge of Seven Arches", scene="bridge",
        caption="HERE THE MASONS BRIDGE THE QUILL WITH SEVEN ARCHES",
        stitcher="Mary Tregarthen", date="March 1995",
        summary="Masons build the stone bridge that replaces the old ford.",
        info="In 1482 the wool merchants paid for a stone bridge of seven arches to replace the old ford. A "
             "toll keeper lived in a little house at its end and kept the key to the chain across the road. "
             "The bridge still carries traffic today. Mary Tregarthen stitched each arch with its reflection "
             "below, so that the arches make seven full circles in the water.",
    ),
    dict(
        n=11, title="The Siege of Quillmoor Hall, 1644", scene="siege",
        caption="HERE THE HALL IS BESIEGED AND HOLDS FAST",
        stitcher="Winifred Coombe", date="July 1995",
        summary="During the civil war, the hall holds out against a long siege.",
        info="During the civil war, Lady Anne Thorold held Quillmoor Hall against a besieging army for eleven "
             "weeks. When the soldiers finally left, the townspeople rang the chapel bell for a whole day. "
             "Winifred Coombe stitched the horsemen in madder red and the defenders in woad blue, and gave "
             "Lady Anne a tiny gold thread in her hair.",
    ),
    dict(
        n=12, title="The Horse Fair on Gallow Green", scene="horses",
        caption="HERE THE DEALERS RUN THEIR HORSES ON GALLOW GREEN",
        stitcher="Alison Rees", date="November 1995",
        summary="Dealers show off their horses at the autumn horse fair.",
        info="Each October, dealers brought horses from all over the north to Gallow Green. They ran them up "
             "and down the green to show off their paces, and struck bargains with a slap of the hands. The "
             "horse fair ran for over three hundred years. Alison Rees drew every horse from life at the last "
             "fair in 1958, when she was nine years old.",
    ),
    dict(
        n=13, title="Planting the Long Orchard", scene="orchard",
        caption="HERE THE PARISH PLANTS THE LONG ORCHARD",
        stitcher="Gwen Bellamy", date="February 1996",
        summary="The parish plants a mile of apple and pear trees along the river.",
        info="In 1712 the vicar, Josiah Penrose, persuaded the parish to plant apple and pear trees along a "
             "mile of the riverbank. The Long Orchard fed the town through hard winters and still blossoms "
             "every May. Gwen Bellamy stitched eight trees that go through the year, from bare branches on "
             "the left to full fruit on the right.",
    ),
    dict(
        n=14, title="The Canal Comes to Quillmoor, 1794", scene="canal",
        caption="HERE THE NAVVIES DIG THE CANAL AND THE BOATS COME",
        stitcher="Priya Raman", date="May 1996",
        summary="Navvies dig the canal, and horse-drawn boats reach the town.",
        info="Gangs of navvies dug the Quillmoor Canal by hand in just three years. Narrowboats pulled by "
             "horses along the towpath brought coal in and carried cloth out, far faster than the old wool "
             "boats. Priya Raman worked the canal water in long horizontal stitches and the towing horse in "
             "a single strand of chestnut brown.",
    ),
    dict(
        n=15, title="Quill Mill and the Spinning Frames", scene="factory",
        caption="HERE THE GREAT MILL SPINS DAY AND NIGHT",
        stitcher="Carol Dunmore", date="September 1996",
        summary="The great spinning mill and its tall chimney rise beside the canal.",
        info="Quill Mill opened in 1821 with two hundred spinning frames driven first by water and then by "
             "steam. Its chimney became the tallest thing in the valley. Whole families worked long shifts "
             "inside, children among them. Carol Dunmore, whose great-grandmother was a mill girl, stitched "
             "a bobbin into every window.",
    ),
    dict(
        n=16, title="The Lantern Procession", scene="lanterns",
        caption="HERE THE TOWN WALKS WITH LANTERNS ON WENNA'S NIGHT",
        stitcher="Eleanor Vance", date="December 1996",
        summary="On St Wenna's Night the town walks to the chapel carrying lanterns.",
        info="On the longest night of the year the people of Quillmoor walk from the bridge to St Wenna's "
             "chapel carrying paper lanterns, a custom that began after the flood of 1351. It is the only "
             "night scene in the tapestry. Eleanor Vance worked the sky in the darkest indigo and made each "
             "lantern glow with a ring of weld yellow around a flame of red.",
    ),
    dict(
        n=17, title="The Railway Viaduct, 1861", scene="viaduct",
        caption="HERE THE RAILWAY CROSSES THE VALLEY ON A VIADUCT",
        stitcher="Rosemary Trent", date="April 1997",
        summary="The railway arrives on a tall viaduct across the valley.",
        info="The railway reached Quillmoor in 1861 across a viaduct of twenty-one brick arches that still "
             "strides across the valley. Trains took the town's cloth to the cities in hours instead of "
             "days, and brought the first visitors to the moor. Rosemary Trent stitched the steam from the "
             "engine in loose white loops that stand off the linen.",
    ),
    dict(
        n=18, title="The Fishers of the Lower Quill", scene="fishers",
        caption="HERE THE FISHERS CAST THEIR NETS FOR SALMON",
        stitcher="Janet Holloway", date="August 1997",
        summary="Families fish for salmon from small boats on the lower river.",
        info="Below the town, where the Quill widens, families fished for salmon from small round boats and "
             "from the banks with long nets. The salmon run each autumn was a holiday for the whole town. "
             "Janet Holloway stitched the fish in silver thread, and if you look closely you will see that "
             "one of them has escaped the net.",
    ),
    dict(
        n=19, title="The Quillmoor Silver Band", scene="band",
        caption="HERE THE MILL BAND PLAYS ON THE GREEN",
        stitcher="Sheila Mardon", date="January 1998",
        summary="The mill workers' brass band plays on the green on a summer evening.",
        info="The Quillmoor Silver Band was founded by the mill workers in 1884 and has played on the green "
             "every summer since. It has won the county contest nine times. Sheila Mardon, who played cornet "
             "in the band for thirty years, stitched her own instrument in the front row and the bandmaster's "
             "baton in a single gold thread.",
    ),
    dict(
        n=20, title="The Empty Looms, 1919", scene="memorial",
        caption="HERE THE TOWN REMEMBERS THOSE WHO DID NOT RETURN",
        stitcher="Frances Ibbotson", date="June 1998",
        summary="The town raises a memorial to the weavers who did not come home.",
        info="Sixty-three men and women from Quillmoor did not come home from the First World War, many of "
             "them weavers from the mill. In 1919 the town raised a stone memorial on the green, and for a "
             "year one loom in the mill was left empty for each of them. Frances Ibbotson stitched a border "
             "of sixty-three poppies around the memorial.",
    ),
    dict(
        n=21, title="The Great Snow of 1947", scene="snow",
        caption="HERE THE SNOW CUTS QUILLMOOR OFF FOR SIX WEEKS",
        stitcher="Lucy Penhallow", date="October 1998",
        summary="Deep snow cuts the town off from the world for six weeks.",
        info="In the winter of 1947 snow fell for days on end and drifted higher than the hedges. The railway "
             "and the roads were closed for six weeks, and farmers brought milk into town on sledges. Lucy "
             "Penhallow left most of this panel as bare linen, stitching only the roofs, the footprints and "
             "a line of children pulling sledges.",
    ),
    dict(
        n=22, title="The Return of the Herons", scene="herons",
        caption="HERE THE HERONS COME HOME TO THE CLEAN RIVER",
        stitcher="Irene Castell", date="March 1999",
        summary="When the river is cleaned, the herons come back to nest.",
        info="When the mill closed in 1968 the Quill was almost lifeless. Volunteers spent twenty years "
             "cleaning the river, and in 1990 a pair of grey herons nested on the island below the bridge for "
             "the first time in a century. Irene Castell stitched the herons in real grey heron colours, from "
             "a photograph she took on the island.",
    ),
    dict(
        n=23, title="Quillmoor Today: The Stitchers' Circle", scene="stitchers",
        caption="HERE THE STITCHERS OF QUILLMOOR MAKE THIS TAPESTRY",
        stitcher="Thomas Wren and the Stitchers' Circle", date="October 1999",
        summary="The people of Quillmoor stitch their own story into this tapestry.",
        info="The last panel shows the tapestry being made. Over seven years more than two hundred people "
             "worked on it in the old mill's counting house, from a girl of eight to a retired bargeman of "
             "ninety-one. Thomas Wren, the only man in the first group of stitchers, drew the designs for "
             "every panel. Every stitcher signed the back of the linen.",
    ),
]

# The audio trail: ten panels with a second, closer narration. `code` says
# whether a printed code stands beside the panel.
AUDIO_TRAIL = dict(
    trailName="Audio Trail",
    trailSummary="Listen to the story of Quillmoor in ten panels. Where a code is printed beside a "
                 "panel, scan it for a closer look.",
    panels=[
        dict(n=0, code=True, pivot=(0.50, 0.42), zoom_in=True,
             closer="Look closely at the bottom left of the panel. Where the river leaves the peat, Margaret "
                    "Ellery stitched a ring of white knots for the foam of the spring. Follow the thread of "
                    "blue to the right: it is the same strand of wool that runs through the next five panels, "
                    "unbroken, all the way to the mill."),
        dict(n=3, code=False, pivot=(0.50, 0.55), zoom_in=False,
             closer="Step back and look at the whole chapel. The stones of the walls are stitched in nine greys, "
                    "no two neighbours the same. Above the door, a tiny yellow cross marks the spring where Wenna "
                    "healed the shepherd's child. The knoll is still called Wenna's Knoll today."),
        dict(n=6, code=True, pivot=(0.32, 0.48), zoom_in=True,
             closer="Watch the great wheel. Susan Okafor worked it from the centre outwards in a single spiral of "
                    "stem stitch, nearly eleven metres of wool. The white splashes of the mill race are French "
                    "knots, and the miller peering from the window is her own son, who posed for the design."),
        dict(n=7, code=False, pivot=(0.62, 0.50), zoom_in=True,
             closer="Look at the sails of the wool boats. Each one carries a mark, the sign of the merchant who "
                    "owned the cargo. The boat at the front flies the fleece badge of the Quillmoor Wool Guild, "
                    "which still meets once a year in the room above the old market hall."),
        dict(n=8, code=True, pivot=(0.50, 0.30), zoom_in=False,
             closer="Now look down at the lower border. The water of the flood pours over the stitched frame and "
                    "carries a cradle, a chair and a startled hen. Patricia Lund said that she broke the frame "
                    "because a flood does not stay where it is told to."),
        dict(n=11, code=True, pivot=(0.70, 0.60), zoom_in=True,
             closer="Look at the top of the tower. Lady Anne Thorold stands on the battlements with a tiny thread "
                    "of gold in her hair. Below her, the besiegers' horses are stitched in madder red, and one "
                    "soldier has fallen asleep against the wall."),
        dict(n=14, code=False, pivot=(0.40, 0.45), zoom_in=False,
             closer="Follow the towpath from left to right. The chestnut horse leans into its harness, and the rope "
                    "to the narrowboat is a single twisted cord stitched on top of the linen. On the boat's cabin "
                    "you can read its name, the Quill Maid."),
        dict(n=17, code=True, pivot=(0.50, 0.65), zoom_in=True,
             closer="Look at the steam above the engine. Rosemary Trent looped white wool loosely so that it stands "
                    "off the linen like a real cloud. Count the arches beneath the train: there are nine, "
                    "although the real viaduct has twenty-one."),
        dict(n=20, code=False, pivot=(0.50, 0.50), zoom_in=False,
             closer="Look at the border of poppies around the memorial. There are sixty-three, one for each person "
                    "from Quillmoor who did not come home. Frances Ibbotson stitched them on sixty-three evenings, "
                    "one poppy each night."),
        dict(n=23, code=True, pivot=(0.28, 0.40), zoom_in=True,
             closer="Look for the small panel on the stitchers' frame. It is this panel, being stitched inside "
                    "itself. Among the stitchers you can find Thomas Wren with his drawing board, and a girl of "
                    "eight threading a needle. She is now one of the tapestry's guides."),
    ],
)

PANEL_TRAIL = dict(
    trailName="Panel Trail",
    trailSummary="Walk the whole tapestry, all twenty-four panels, and meet the stitchers who made them.",
)

# The kids' trail: eight panels, each with a clue and a sticker to collect.
KIDS_TRAIL = dict(
    trailName="Kids' Trail",
    trailSummary="Follow the clues, find the hidden stickers and collect all eight!",
    panels=[
        dict(n=0, collectable="Sun", sfx="Collect",
             title="The Sleepy Sun",
             clue="Find the panel where the sun peeps over purple hills. Can you spot the hare?"),
        dict(n=4, collectable="Sheep", sfx="Collect",
             title="The Woolly Flock",
             clue="Lots of woolly sheep are going up the hill. How many can you count?"),
        dict(n=7, collectable="Boat", sfx="Sparkle",
             title="All Aboard!",
             clue="Find the boats with square sails carrying wool down the river to the sea."),
        dict(n=10, collectable="Key", sfx="Collect",
             title="The Toll Keeper's Key",
             clue="A bridge with seven arches. Look for the little house where the key keeper lived."),
        dict(n=12, collectable="Horseshoe", sfx="Sparkle",
             title="Gallop!",
             clue="Horses are running on the green. Which one is kicking up its heels?"),
        dict(n=15, collectable="Bobbin", sfx="Collect",
             title="The Busy Mill",
             clue="Find the tallest chimney in the tapestry. There is a bobbin in every window!"),
        dict(n=18, collectable="Fish", sfx="Sparkle",
             title="The Fish That Got Away",
             clue="The fishers have a big net full of silver fish. One of them is escaping. Can you find it?"),
        dict(n=22, collectable="Heron", sfx="Collect",
             title="Herons Come Home",
             clue="Tall grey birds with long legs are standing in the river. What are they called?"),
    ],
)

FEEDBACK = dict(
    rate=["Poor", "Fair", "Good", "Very good", "Excellent"],
    expectation=["Below my expectations", "Met my expectations", "Above my expectations"],
    polar=["Yes", "No"],
    questions=[
        ("How would you rate your visit to the Quillmoor Tapestry today?", 0),
        ("How would you rate the Audio Trail?", 0),
        ("How easy was the guide to use?", 0),
        ("How would you rate the pictures and descriptions of the panels?", 0),
        ("How did the exhibition compare with what you expected?", 1),
        ("How did the guide compare with what you expected?", 1),
        ("Did you scan a code beside a panel?", 2),
        ("Did you visit with children who played the Kids' Trail?", 2),
        ("Would you recommend the Quillmoor Tapestry to a friend?", 2),
    ],
)


def panel(n):
    return PANELS[n]
