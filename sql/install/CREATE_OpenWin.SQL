/* 開窗與預存查詢定義 */
CREATE TABLE [dbo].[OpenWin] (
	[MainTable] [char](20) NOT NULL,
	[ITEM] [char](4) NOT NULL,
	[TYPE] [char](1) NOT NULL,
	[Title] [char](40) NULL,
	[PS] [varchar](255) NULL,
	[SQLSelect] [text] NULL,
	[SQLWhere] [text] NULL,
	[Display] [text] NULL,
	[MAP] [text] NULL,
	[SQLOrder] [text] NULL,
	[SQLReturn] [text] NULL,
	[CreateDate] [datetime] NULL,
	[ModiDate] [datetime] NULL,
	[CreateUserID] [char](10) NULL,
	[COMPANY] [char](10) NULL,
	[CREATOR] [char](10) NULL,
	[USR_GROUP] [char](10) NULL,
	[CREATE_DATE] [char](8) NULL,
	[MODIFIER] [char](10) NULL,
	[MODI_DATE] [char](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_OpenWin] PRIMARY KEY CLUSTERED ([MainTable], [ITEM], [TYPE]) ON [PRIMARY]
) ON [PRIMARY]
GO
