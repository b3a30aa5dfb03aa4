CREATE TABLE [dbo].[PURTL] (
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
	[TL005] [varchar](4) NULL,
	[TL006] [char](1) NULL DEFAULT ('N'),
	[TL008] [char](1) NULL,
	[TL010] [char](8) NULL,
	[TL011] [varchar](10) NULL,
	CONSTRAINT [PK_PURTL] PRIMARY KEY CLUSTERED ([TL001], [TL002]) ON [PRIMARY]
) ON [PRIMARY]
GO
