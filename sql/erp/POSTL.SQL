CREATE TABLE [dbo].[POSTL] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TL001] [char](4) NOT NULL,
	[TL002] [char](11) NOT NULL,
	[TL003] [char](8) NULL,
	[TL004] [varchar](10) NULL,
	[TL008] [int] NULL,
	[TL010] [char](1) NULL DEFAULT ('N'),
	[TL011] [char](8) NULL,
	[TL013] [varchar](6) NULL,
	CONSTRAINT [PK_POSTL] PRIMARY KEY CLUSTERED ([TL001], [TL002]) ON [PRIMARY]
) ON [PRIMARY]
GO
