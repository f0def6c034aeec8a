"""The audio trail's words in Welsh: the trail's name and summary and, per panel,
its title, summary, description, date and the closer look's own words. The
generator writes them as Trails/cy/AV9.json and speaks them as the panels'
Welsh narrations (Audio/AV9_NN_Narration_CY, AV9_NN_CloserLook_CY).
Stitchers' names stay as they are."""

LANGUAGE = "cy"

MONTHS = {"January": "Ionawr", "February": "Chwefror", "March": "Mawrth", "April": "Ebrill", "May": "Mai",
          "June": "Mehefin", "July": "Gorffennaf", "August": "Awst", "September": "Medi", "October": "Hydref",
          "November": "Tachwedd", "December": "Rhagfyr"}


def date(english):
    month, year = english.split()
    return "%s %s" % (MONTHS[month], year)


# What the narrations say around the panel's own words.
NARRATION = "Panel %d. %s. %s %s"      # number, title, description, summary
CLOSER_LOOK = "Golwg agosach: %s. %s %s"  # title, summary, the closer look

AUDIO_TRAIL = {
    "trailName": "Llwybr Sain",
    "trailSummary": "Gwrandewch ar stori Quillmoor mewn deg panel. Lle mae cod wedi'i argraffu wrth ymyl panel, "
                    "sganiwch ef i edrych yn agosach.",
}

PANELS = {
    0: dict(
        title="Y Rhostir Cyn Cof",
        summary="Cyn i neb fyw yma, roedd Afon Quill yn codi ym mawn y rhostir uchel.",
        info="Mae'r tapestri yn agor ar dir gwag. Mae grug porffor yn ymestyn dan wawr welw, ac mae edau fain o "
             "ddŵr glas yn llithro o'r mawn i ddod yn Afon Quill. Gylfinirod ac un ysgyfarnog yw'r unig bethau byw. "
             "Defnyddiodd Margaret Ellery fwy na deugain arlliw o wlân ar gyfer y grug yn unig, gan osod y bryniau "
             "mewn pwythau hir a llac fel eu bod yn ymddangos yn symud wrth i chi gerdded heibio.",
        closer="Edrychwch yn ofalus ar waelod chwith y panel. Lle mae'r afon yn gadael y mawn, pwythodd Margaret "
               "Ellery gylch o glymau gwyn i ddangos ewyn y ffynnon. Dilynwch yr edau las i'r dde: yr un llinyn o "
               "wlân yw hi sy'n rhedeg drwy'r pum panel nesaf, heb dorri, yr holl ffordd i'r felin."),
    3: dict(
        title="Capel Santes Wenna ar y Bryncyn",
        summary="Mae Wenna, iachawraig grwydrol, yn codi capel carreg ar y bryncyn.",
        info="Yn ôl y chwedl, arhosodd Wenna, iachawraig a deithiai ffyrdd y rhostir, wrth Ddŵr Quill ac iacháu "
             "plentyn bugail â dŵr o'r ffynnon ar y bryncyn. Adeiladodd y bobl gapel bach o gerrig iddi yno, yr "
             "adeilad carreg cyntaf yn y dyffryn. Mae ei thŵr cloch yn dal yn rhan o eglwys y plwyf heddiw. "
             "Pwythodd Dorothy Kemble y capel garreg wrth garreg mewn gwlân llwyd a melyn.",
        closer="Camwch yn ôl ac edrychwch ar y capel cyfan. Mae cerrig y waliau wedi'u pwytho mewn naw llwyd, heb "
               "ddau gymydog yr un fath. Uwchben y drws, mae croes felen fach yn nodi'r ffynnon lle iachaodd Wenna "
               "blentyn y bugail. Bryncyn Wenna yw enw'r bryncyn hyd heddiw."),
    6: dict(
        title="Y Pandy ar Afon Quill",
        summary="Mae olwyn ddŵr yn gyrru'r morthwylion sy'n tewychu'r brethyn.",
        info="Codwyd y pandy cyntaf lle mae'r Quill yn disgyn dros silff o graig. Roedd ei olwyn fawr yn gyrru "
             "morthwylion pren a oedd yn curo'r brethyn mewn dŵr a chlai nes ei fod yn drwchus ac yn gynnes. "
             "Pwythodd Susan Okafor yr olwyn mewn pwyth coes troellog fel ei bod yn ymddangos yn troi, a ffrwd y "
             "felin ym mhob glas y gallai'r lliwyddion ei roi iddi.",
        closer="Gwyliwch yr olwyn fawr. Gweithiodd Susan Okafor hi o'r canol tuag allan mewn un troell o bwyth coes, "
               "bron i un metr ar ddeg o wlân. Clymau Ffrengig yw tasgiadau gwyn ffrwd y felin, a'r melinydd sy'n "
               "sbecian o'r ffenest yw ei mab ei hun, a fu'n sefyll ar gyfer y cynllun."),
    7: dict(
        title="Cychod Gwlân ar eu Ffordd i'r Arfordir",
        summary="Mae cychod gwaelod gwastad yn cludo'r byrnau gwlân i lawr yr afon i'r môr.",
        info="Cyn bod ffyrdd da, aeth gwlân Quillmoor i'r farchnad ar ddŵr. Cludodd cychod gwaelod gwastad â "
             "hwyliau sgwâr y byrnau ddeugain milltir i lawr y Quill i'r porthladd yn Saltmouth, lle roedd llongau'n "
             "aros i groesi'r môr. Pwythodd Brenda Whitlock, yr oedd ei thaid yn gychwr, enwau'r cychwyr ar y "
             "byrnau mewn llythrennau bach iawn.",
        closer="Edrychwch ar hwyliau'r cychod gwlân. Mae marc ar bob un, arwydd y masnachwr a oedd biau'r llwyth. "
               "Mae'r cwch ar y blaen yn chwifio bathodyn cnu Urdd Wlân Quillmoor, sy'n dal i gyfarfod unwaith y "
               "flwyddyn yn yr ystafell uwchben hen neuadd y farchnad."),
    8: dict(
        title="Llifogydd Mawr 1351",
        summary="Ar ôl wythnosau o law mae'r afon yn gorlifo'r dref isaf wrth y rhyd.",
        info="Yn haf gwlyb 1351 torrodd y Quill dros ei glannau ac ysgubo ymaith dai'r dref isaf wrth y rhyd. "
             "Cariodd pobl y dref yr hyn a allent i fyny i fryncyn Santes Wenna ac ailgodi eu cartrefi ar dir uwch. "
             "Gadawodd Patricia Lund i'r dŵr glas orlifo dros forder isaf y panel, yr unig fan lle mae'r tapestri'n "
             "torri ei ffrâm ei hun.",
        closer="Nawr edrychwch i lawr ar y border isaf. Mae dŵr y llifogydd yn arllwys dros y ffrâm ac yn cario "
               "crud, cadair ac iâr wedi dychryn. Dywedodd Patricia Lund iddi dorri'r ffrâm am nad yw llifogydd yn "
               "aros lle maen nhw'n cael eu rhoi."),
    11: dict(
        title="Gwarchae Neuadd Quillmoor, 1644",
        summary="Yn ystod y rhyfel cartref, mae'r neuadd yn dal ei thir yn erbyn gwarchae hir.",
        info="Yn ystod y rhyfel cartref, daliodd yr Arglwyddes Anne Thorold Neuadd Quillmoor yn erbyn byddin a "
             "oedd yn gwarchae arni am un wythnos ar ddeg. Pan adawodd y milwyr o'r diwedd, canodd pobl y dref "
             "gloch y capel am ddiwrnod cyfan. Pwythodd Winifred Coombe y marchogion mewn coch y wreiddrudd a'r "
             "amddiffynwyr mewn glas y glaslys, a rhoi edau fach o aur yng ngwallt yr Arglwyddes Anne.",
        closer="Edrychwch ar ben y tŵr. Mae'r Arglwyddes Anne Thorold yn sefyll ar y murfylchau ag edau fach o aur "
               "yn ei gwallt. Oddi tani, mae ceffylau'r gwarchaewyr wedi'u pwytho mewn coch y wreiddrudd, ac mae un "
               "milwr wedi syrthio i gysgu yn erbyn y wal."),
    14: dict(
        title="Y Gamlas yn Cyrraedd Quillmoor, 1794",
        summary="Mae'r nafis yn cloddio'r gamlas, ac mae cychod a dynnir gan geffylau yn cyrraedd y dref.",
        info="Cloddiodd criwiau o nafis Gamlas Quillmoor â llaw mewn tair blynedd yn unig. Daeth cychod cul, a "
             "dynnwyd gan geffylau ar hyd llwybr y gamlas, â glo i mewn a chario brethyn allan, yn llawer cyflymach "
             "na'r hen gychod gwlân. Gweithiodd Priya Raman ddŵr y gamlas mewn pwythau hir llorweddol a'r ceffyl "
             "tynnu mewn un llinyn o frown castan.",
        closer="Dilynwch lwybr y gamlas o'r chwith i'r dde. Mae'r ceffyl castan yn pwyso i'w harnais, a'r rhaff at "
               "y cwch cul yw un cortyn wedi'i droi a'i bwytho ar ben y lliain. Ar gaban y cwch gallwch ddarllen ei "
               "enw, y Quill Maid."),
    17: dict(
        title="Traphont y Rheilffordd, 1861",
        summary="Mae'r rheilffordd yn cyrraedd ar draphont uchel ar draws y dyffryn.",
        info="Cyrhaeddodd y rheilffordd Quillmoor yn 1861 ar draws traphont o un bwa ar hugain o frics sy'n dal i "
             "gamu ar draws y dyffryn. Aeth trenau â brethyn y dref i'r dinasoedd mewn oriau yn lle dyddiau, a "
             "daethant â'r ymwelwyr cyntaf i'r rhostir. Pwythodd Rosemary Trent y stêm o'r injan mewn dolenni gwyn "
             "llac sy'n codi oddi ar y lliain.",
        closer="Edrychwch ar y stêm uwchben yr injan. Dolennodd Rosemary Trent wlân gwyn yn llac fel ei fod yn codi "
               "oddi ar y lliain fel cwmwl go iawn. Cyfrwch y bwâu o dan y trên: mae naw, er bod gan y draphont go "
               "iawn un ar hugain."),
    20: dict(
        title="Y Gwyddiau Gwag, 1919",
        summary="Mae'r dref yn codi cofeb i'r gwehyddion na ddaeth adref.",
        info="Ddaeth chwe deg tri o ddynion a menywod o Quillmoor ddim adref o'r Rhyfel Byd Cyntaf, llawer ohonyn "
             "nhw'n wehyddion o'r felin. Yn 1919 cododd y dref gofeb garreg ar y lawnt, ac am flwyddyn gadawyd un "
             "gwŷdd yn y felin yn wag i bob un ohonyn nhw. Pwythodd Frances Ibbotson forder o chwe deg tri o babïau "
             "o amgylch y gofeb.",
        closer="Edrychwch ar forder y pabïau o amgylch y gofeb. Mae chwe deg tri ohonyn nhw, un i bob person o "
               "Quillmoor na ddaeth adref. Pwythodd Frances Ibbotson nhw ar chwe deg tri o nosweithiau, un pabi bob "
               "nos."),
    23: dict(
        title="Quillmoor Heddiw: Cylch y Pwythwyr",
        summary="Mae pobl Quillmoor yn pwytho eu stori eu hunain i'r tapestri hwn.",
        info="Mae'r panel olaf yn dangos y tapestri'n cael ei wneud. Dros saith mlynedd bu mwy na dau gant o bobl "
             "yn gweithio arno yn nhŷ cyfrif yr hen felin, o ferch wyth oed i gychwr wedi ymddeol yn naw deg un oed. "
             "Thomas Wren, yr unig ddyn yn y grŵp cyntaf o bwythwyr, a luniodd y cynlluniau ar gyfer pob panel. "
             "Llofnododd pob pwythwr gefn y lliain.",
        closer="Chwiliwch am y panel bach ar ffrâm y pwythwyr. Y panel hwn yw e, yn cael ei bwytho y tu mewn iddo'i "
               "hun. Ymhlith y pwythwyr gallwch weld Thomas Wren gyda'i fwrdd darlunio, a merch wyth oed yn rhoi "
               "edau mewn nodwydd. Mae hi bellach yn un o dywyswyr y tapestri."),
}
