CREATE TABLE [dbo].[COPTL] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TL001] [varchar](10) NOT NULL,
	[TL002] [varchar](2) NOT NULL,
	[TL003] [char](4) NULL,
	[TL004] [char](11) NULL,
	CONSTRAINT [PK_COPTL] PRIMARY KEY CLUSTERED ([TL001], [TL002]) ON [PRIMARY]
) ON [PRIMARY]
GO
