CREATE TABLE [dbo].[PCMMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [varchar](10) NOT NULL,
	[MA006] [numeric](20, 6) NULL,
	CONSTRAINT [PK_PCMMA] PRIMARY KEY CLUSTERED ([MA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
